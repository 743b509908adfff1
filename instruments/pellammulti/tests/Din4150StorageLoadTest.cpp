// A building-vibration run saved to its storage file reads back with every
// event rated as it was: an event's row names no mode, it takes its
// measurement's.
#include "Din4150EventsRig.h"
#include "Frame_Config_MeasurementStorage.h"
#include "TempDir.h"

#include <gtest/gtest.h>

#include <vector>

namespace din4150_storage_load {

using din4150_events::EventRun;

TEST(Din4150StorageLoad, EventsReadBackWithTheirRatings) {
    TempDirT dir("din4150load");
    for (unsigned type : {129u, 131u}) {
        SCOPED_TRACE(type);
        UnicodeString csv;
        std::vector<unsigned> ratings;
        {
            EventRun run(type, type == 129 ? 216 : 62);
            TForm_Pellam4150* f = run.form();
            f->interval_constant = 30;
            f->Frame_Config_MeasurementStorage->VrStrEdit_Autosave_File->SetText(
                UnicodeString(dir.file(type == 129 ? "people" : "structures")));
            f->PrepareEventFolder();
            ASSERT_EQ(run.Start(0.2), 0);
            // Quiet, then a burst far above every guide value, then quiet.
            for (int i = 0; i < 600; ++i)
                run.Step(i >= 200 && i < 216 ? 30.0 : 0.3);
            const UnicodeString asd = f->asd_file;
            f->FinishMonitoring();
            csv = asd.SubString(1, asd.Length() - 4) + ".csv";
            for (const auto& r : f->measurementStorage)
                ratings.push_back(r->flags & 0x3F);
        }
        ASSERT_GE(ratings.size(), 3u);
        // The run had events of more than one rating, all rated.
        for (unsigned r : ratings)
            EXPECT_NE(r, 0u);
        din4150_rig::Rig reader(din4150_rig::Options(type));
        ASSERT_EQ(reader.form->LoadStorageFile(csv), 0);
        ASSERT_EQ(reader.form->measurementStorage.size(), ratings.size());
        for (std::size_t i = 0; i < ratings.size(); ++i)
            EXPECT_EQ(reader.form->measurementStorage[i]->flags & 0x3F, ratings[i]) << i;
    }
}

} // namespace din4150_storage_load
