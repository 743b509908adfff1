// The event files of a building-vibration window measuring on the rig: the
// signal runs through the real chain, the event detection opens, feeds and
// closes the time-data file, and numpy reads it back.
#include "Din4150Rig.h"
#include "Frame_Config_MeasurementStorage.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

// Own names: test files are compiled several to a unit.
namespace din4150_files_run {

// numpy's view of a time-data file: the rate, the number of data lines, the
// smallest and largest step between line times and the largest |value| of
// each axis.
std::vector<double> NumpySummary(const std::string& path) {
    const std::string out = path + ".summary";
    const std::string command =
        "/usr/bin/python3 -c \"import numpy, sys\n"
        "raw = open(sys.argv[1], 'rb').read().split(b'\\r\\n')\n"
        "rate = float(raw[0][3:].split()[2].replace(b',', b'.'))\n"
        "data = [l for l in raw if l[:1] in (b'+', b'-')]\n"
        "assert all(len(l) == 50 for l in data), 'width'\n"
        "a = numpy.loadtxt([l.decode().replace(',', '.') for l in data], ndmin=2)\n"
        "d = numpy.diff(a[:, 0])\n"
        "m = numpy.abs(a[:, 1:]).max(axis=0)\n"
        "open(sys.argv[2], 'w').write(' '.join('%.10g' % v for v in "
        "[rate, len(a), d.min(), d.max(), m[0], m[1], m[2]]))\" '" +
        path + "' '" + out + "'";
    std::vector<double> values;
    if (std::system(command.c_str()) != 0)
        return values;
    std::istringstream in(ReadFileBytes(out));
    for (double v; in >> v;)
        values.push_back(v);
    return values;
}

TEST(Din4150FilesRun, TheTimeDataFileHoldsTheTimeModulesHistoryAndFramesInMillimetresPerSecond) {
    TempDirT dir{"din4150run"};
    din4150_rig::Rig rig(din4150_rig::Options(131));
    mode_rig::AssignAll(rig);
    mode_rig::Choose(rig, 71, "00:01:00");
    TForm_Pellam4150* f = rig.form;
    f->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText(
        UnicodeString(dir.file("run")));
    TComboBox* recording = f->Frame_Config_MeasurementStorage->ComboBox_AnalyseData;
    ASSERT_GE(recording->Items()->Count(), 2);
    recording->SetItemIndex(1);
    // A quiet start past the start delay, a 10 Hz burst above the guide
    // value, quiet again.
    for (int i = 0; i < 3; ++i)
        rig.SetSine(i, 0.0001, 10.0);
    ASSERT_EQ(rig.SwitchOn(), 0);
    rig.Run(10);
    for (int i = 0; i < 3; ++i)
        rig.SetSine(i, 0.5, 10.0);
    rig.Run(3);
    for (int i = 0; i < 3; ++i)
        rig.SetSine(i, 0.0001, 10.0);
    const VAZModule* time = f->axis_channels[0]->Slot(18);
    const double rate = time->GetSampleRate();
    const double history = time->GetRBProcessTime();
    // The time module runs decimated, below the input's rate.
    ASSERT_GT(rate, 0);
    ASSERT_LT(rate, 8000.0);
    rig.Run(10);
    rig.SwitchOff();

    // The event of the burst: the largest X value of the stored events.
    const ResultT* event = nullptr;
    for (const auto& r : f->measurementStorage)
        if (r->eventNumber > 0 && (!event || r->value[0] > event->value[0]))
            event = r.get();
    ASSERT_NE(event, nullptr);
    ASSERT_FALSE(event->timeDataFile.IsEmpty());
    const std::vector<double> s = NumpySummary(event->timeDataFile.ToUtf8());
    ASSERT_EQ(s.size(), 7u);
    EXPECT_DOUBLE_EQ(s[0], rate);
    // The ring's history before the event's frames, one line per sample.
    EXPECT_GT(s[1], history * rate);
    EXPECT_NEAR(s[2], 1.0 / rate, 1e-6);
    EXPECT_NEAR(s[3], 1.0 / rate, 1e-6);
    // Values in mm/s: the largest |value| of each axis is the event's
    // maximum of that axis.
    for (int a = 0; a < 3; ++a) {
        ASSERT_GT(event->value[a], 1.0) << a;
        EXPECT_NEAR(s[static_cast<std::size_t>(4 + a)], event->value[a], event->value[a] * 0.01)
            << a;
    }
}

} // namespace din4150_files_run
