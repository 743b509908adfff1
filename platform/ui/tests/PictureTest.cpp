/*
 * Tries to load each special file made in a temporary directory into a new picture and expects an
 * open error that names the path.
 */
#include "ExtCtrls.h"
#include "Exceptions.h"
#include "NonRegularFiles.h"

#include <gtest/gtest.h>

TEST(PictureTest, FifoAndDeviceAreRefusedWithTheirName) {
    TempDirT dir("pxui_picture");
    for (const auto& f : NonRegularFiles(dir)) {
        SCOPED_TRACE(f.what);
        const UnicodeString name(f.path);
        TPicture picture;
        try {
            picture.LoadFromFile(name);
            FAIL() << "no exception";
        } catch (const EFOpenError& e) {
            // Pos counts from 1 and gives 0 when the name is absent.
            EXPECT_GT(e.Message.Pos(name), 0) << e.Message;
        }
    }
}
