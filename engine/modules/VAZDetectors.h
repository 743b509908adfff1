// Running level detectors: a level over the sliding window of the P most
// recent samples (true RMS, mean, highest, lowest and highest magnitude, span
// between highest and lowest), and the full-wave rectifier.
//
// The window is the module's ring buffer. Each detector delivers one level
// per input sample (frame-wise mode, while a child asks for any of data
// types 0 to 5) or one level per frame in element 0 of its per-frame double
// buffer (single-value mode); the mode is chosen anew in every frame.
#pragma once

#include "VAZModule.h"

#include <cstddef>
#include <vector>

// Helpers shared by the running, interval and exponential detectors.
namespace VAZDetectorShared {

// Data types 0 to 5: streams of values, one per input sample.
constexpr unsigned char kStreamTypes = 0x3F;

// Frame-wise while any child reads one value per sample.
bool FrameWise(const VAZModule& module);

// The parent's values of the given type; n is 0 when there are none.
const void* FrameInput(VAZModule& module, VAZDataTypeT type, unsigned int& n);

// The module's own buffer of a frame-wise type when it can take n values.
void* FrameWiseOut(VAZModule& module, VAZDataTypeT type, unsigned int n);

// Ends a frame: in frame-wise mode the count of values written and the
// conversions from the frame-wise type, else the single value in element 0
// of the per-frame double buffer; then the children run.
void Deliver(VAZModule& module, bool frameWise, VAZDataTypeT type, unsigned int written,
             double single);

// One frame of a detector that writes its frame-wise values itself: the
// parent's values and, in frame-wise mode, the buffer that takes them.
template <class T> struct Frame {
    Frame(VAZModule& m, VAZDataTypeT t)
        : module(m), type(t), x(static_cast<const T*>(FrameInput(m, t, n))),
          frameWise(FrameWise(m)),
          out(frameWise ? static_cast<T*>(FrameWiseOut(m, t, n)) : nullptr) {}

    // Ends the frame with the values written to out, or else single.
    void Deliver(double single) const {
        VAZDetectorShared::Deliver(module, frameWise, type, out != nullptr ? n : 0, single);
    }

    VAZModule& module;
    VAZDataTypeT type;
    unsigned int n = 0;
    const T* x;
    bool frameWise;
    T* out;
};

// The highest and lowest values of a float ring in blocks of kBlock ring
// positions, kept up to date as the ring is written, so that the extreme of a
// window reads the blocks it covers whole and only its two ends value by
// value. The extremes are those of dspsMax and dspsMin over the same values
// in time order: NaN skipped, the first of equal values, 0 when there is none.
class RingBlockExtremes {
public:
    static constexpr unsigned int kBlock = 256;

    RingBlockExtremes(bool keepMax, bool keepMin) : KeepMax(keepMax), KeepMin(keepMin) {}

    // A ring of size values, all zero.
    void Reset(unsigned int size);
    // The ring's values at [from, from + n) have been written.
    void Written(const float* ring, unsigned int from, unsigned int n);
    // The magnitudes of src's n values are to be written at [from, from + n):
    // writes them and brings the blocks up to date, as dspsAbs and Written.
    void WrittenMagnitudes(const float* src, float* ring, unsigned int from, unsigned int n);
    // The extreme of the n values that end before ring position end, in time
    // order (wrapping around the ring's start); the ring is that of Reset.
    float Max(const float* ring, unsigned int end, unsigned int n) const;
    float Min(const float* ring, unsigned int end, unsigned int n) const;

private:
    template <bool Max> float Window(const float* ring, unsigned int end, unsigned int n) const;

    bool KeepMax, KeepMin;
    unsigned int Size = 0;
    std::vector<float> Highest, Lowest;
    // Whether a block holds a value other than NaN.
    std::vector<unsigned char> Any;
};

} // namespace VAZDetectorShared

// Base of the level detectors: a per-frame double output unless told
// otherwise, and children that read one value per sample get the native
// input type.
class VAZLevelDetector : public VAZModule {
public:
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;

protected:
    VAZLevelDetector(unsigned int type, VAZDataTypeT input,
                     VAZDataTypeT output = VAZ_DT_FRAME_DOUBLE);
};

// Running true RMS: the ring keeps the squares, S their sum over the window.
// The ring is made on demand: a window of whole frames in single-value mode
// needs only the frames' sums.
class TVRTRMS : public VAZLevelDetector {
public:
    TVRTRMS();
    ~TVRTRMS() override;
    int SignalProcessing() override;
    int OBResizeAction() override;
    int RBFilledWriteAction_d(const double* src, double* ringPos, unsigned int n) override;
    int RBFilledReadAction_d(const double* entering, const double* leaving, double* dest,
                             unsigned int n) override;
    void RBResizeAction() override;

protected:
    // Sum of the squares in the window.
    double S = 0.0;
    // Keeps the ring of squares even where the frames' sums alone would do;
    // set for good once a frame has needed the squares.
    bool KeepSquares = false;

private:
    // A piece of the ring that entered the window in single-value mode and
    // the plain sum of its squares, so that the piece, when it leaves as the
    // same piece, subtracts that sum instead of reading the ring again.
    struct Piece {
        unsigned int start, count;
        double sum;
    };
    // Drops the pieces that overlap ring positions [from, from + n).
    void DropPieces(unsigned int from, unsigned int n);
    // Oldest first; at most kMaxPieces, kept so that frames after the first
    // allocate nothing.
    static constexpr std::size_t kMaxPieces = 256;
    std::vector<Piece> Pieces;

    // A window of whole frames in single-value mode, at a sample rate that
    // the frame rate divides, where every frame delivered is whole: each
    // frame enters the window as one piece and leaves it as the same piece,
    // whose sum is on record, so the squares are never read again. The ring
    // is then left unmade and only the frames' sums are kept (Pieces, at the
    // positions the ring would give them, and the ring's read and write
    // positions); a window of one frame keeps that frame's squares as well,
    // which are all of the window. A frame that needs the ring (one of
    // another size, or a child that reads every value) makes it: as the ring
    // would stand while nothing has entered yet or the window is one frame;
    // else the window starts empty.
    bool SumsOnly = false;
    // Whether values have entered since the ring was last sized.
    bool Entered = false;
    std::vector<double> NewestSquares;
    // Whether the window can be kept by the frames' sums alone.
    bool SumsWillDo() const;
    // One frame by the sums; false when the frame needs the ring.
    bool SumsOnlyFrame();
    // Makes the ring of squares and keeps it from then on.
    void LeaveSumsOnly();
};

// Running arithmetic mean: the ring keeps the samples, S their sum.
class VAZMean : public VAZLevelDetector {
public:
    VAZMean();
    ~VAZMean() override;
    int SignalProcessing() override;
    int OBResizeAction() override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
    int RBFilledReadAction_f(const float* entering, const float* leaving, float* dest,
                             unsigned int n) override;

protected:
    // Sum of the samples in the window.
    double S = 0.0;
};

// An extreme of the window: the highest value when Max, else the lowest.
// The ring keeps the samples as they come.
template <bool Max> class VAZWindowExtreme : public VAZLevelDetector {
public:
    int SignalProcessing() override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
    void RBResizeAction() override;

protected:
    explicit VAZWindowExtreme(unsigned int type);
    // The ring's values at ringPos have been written.
    void Written(const float* ringPos, unsigned int n);
    // Writes the magnitudes of src's n values at ringPos, with the blocks.
    void WrittenMagnitudes(const float* src, float* ringPos, unsigned int n);

private:
    VAZDetectorShared::RingBlockExtremes Blocks{Max, !Max};
};

extern template class VAZWindowExtreme<true>;
extern template class VAZWindowExtreme<false>;

// Highest value of the window.
class VAZPeakPos : public VAZWindowExtreme<true> {
public:
    VAZPeakPos();
    ~VAZPeakPos() override;
};

// Lowest value of the window.
class VAZPeakNeg : public VAZWindowExtreme<false> {
public:
    VAZPeakNeg();
    ~VAZPeakNeg() override;
};

// Highest magnitude of the window: the ring keeps the magnitudes.
class VAZPeakAbs : public VAZWindowExtreme<true> {
public:
    VAZPeakAbs();
    ~VAZPeakAbs() override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
};

// Highest minus lowest value of the window.
class VAZPeakToPeak : public VAZLevelDetector {
public:
    VAZPeakToPeak();
    ~VAZPeakToPeak() override;
    int SignalProcessing() override;
    int RBFilledWriteAction_f(const float* src, float* ringPos, unsigned int n) override;
    void RBResizeAction() override;

private:
    // Window maxima and minima of one frame; kept so that frames after the
    // first allocate nothing.
    std::vector<float> Maxima, Minima;
    VAZDetectorShared::RingBlockExtremes Blocks{true, true};
};

// Full-wave rectifier: every sample replaced by its magnitude; no window.
class VAZRect : public VAZModule {
public:
    VAZRect();
    ~VAZRect() override;
    int SignalProcessing() override;
    int PreConnectChildModule(VAZModule* child, unsigned char& requiredOutputs) override;
};

// Factories: hand back the parent's first child of the class whose process
// time lies within 1 % of the requested one (0), or create, connect and set
// up a new one (1). -100 for a null parent.
int VAZAutoConnect(TVRTRMS*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZMean*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakPos*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakNeg*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakAbs*& module, VAZModule* parent, double processTime);
int VAZAutoConnect(VAZPeakToPeak*& module, VAZModule* parent, double processTime);
// The parent's first rectifier (0), or a new one (1).
int VAZAutoConnect(VAZRect*& module, VAZModule* parent);
