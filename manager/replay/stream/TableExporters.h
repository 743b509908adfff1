// Exports of chosen recorded channels as rows of samples, one row per sample
// time: a tab-separated text file, or binary rows with a text header file.
// Each row pairs sample i of every channel under the first channel's time
// step, so channels recorded at different rates are refused at Start.
#pragma once

#include "HVKExporter.h"

#include <cstdint>
#include <string>
#include <vector>

class HVKTableExporterT : public HVKExporterT {
public:
    // Start refuses a choice of channels whose recorded rates differ.
    static constexpr int rcMixedRates = HVKExporterT::rcMixedRates;

    int HandleNextPacket() override;
    // Nothing is left to write at the end.
    void Finish() override {}

protected:
    HVKTableExporterT(RawByteFileT* output, RawByteFileT* headerFile, HVKInStreamerT* reader,
                      bool digital);

    void WriteHeader() override;
    int CheckSelection() override;
    // Writes the rows of the data packet whose header the reader holds.
    int WriteDataPacket();
    // Writes the rows of the samples that the channels hold from the data
    // packet read last.
    void WritePendingBlocks();
    // count rows from the chunk's values (channel-major, stride count).
    virtual void WriteRows(double& t, double dt, int count) = 0;

    bool digital;
    // Receives the two header lines: the output itself for text, the
    // separate header file for binary rows; not owned.
    RawByteFileT* headerFile;
    // One data packet's chunk of converted values, channel after channel.
    std::vector<double> values;

private:
    // Converts count raw samples of channel k into its part of values.
    void ConvertChunk(std::size_t k, const std::uint8_t* raw, int taken, int count);
};

class HVKTextExporterT : public HVKTableExporterT {
public:
    HVKTextExporterT(RawByteFileT* output, HVKInStreamerT* reader, bool digital);

protected:
    void WriteRows(double& t, double dt, int count) override;

private:
    std::string row;
};

class HVKBinaryExporterT : public HVKTableExporterT {
public:
    HVKBinaryExporterT(RawByteFileT* output, RawByteFileT* headerFile, HVKInStreamerT* reader,
                       bool digital);

protected:
    void WriteRows(double& t, double dt, int count) override;

private:
    std::vector<std::uint8_t> rows;
};
