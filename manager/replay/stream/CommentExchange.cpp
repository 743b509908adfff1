// The reader's side of the timeline's comment rows: rows made from the
// recording's comments, rows taken back into them, and the comment block
// written back into the recording file after its last index packet.
#include "CommentRows.h"
#include "HVKInStreamer.h"
#include "HVKResender.h"
#include "SysUtils.h"

#include <unistd.h>

void HVKInStreamerT::GetCommentRows(std::deque<std::unique_ptr<CommentDataT>>& rows) {
    commentsChanged = false;
    HVKCommentSetT& set = receiver.Comments();
    for (std::size_t i = 0; i < set.Count(); ++i) {
        if (auto row = MakeCommentRow(&set[i], startTime)) {
            rows.push_back(std::move(row));
        }
    }
}

void HVKInStreamerT::AddComment(CommentDataT* row) {
    if (row != nullptr) {
        if (auto made = WriteCommentRow(*row, startTime)) {
            receiver.Comments().Append(std::move(made));
        }
    }
    commentsChanged = true;
}

void HVKInStreamerT::SaveComments() {
    saveResult = 0;
    if (commentAppendPosition == 0) {
        return;
    }
    // The block belongs to the file whose index packets gave the position,
    // whichever file is being read now.
    const int index = commentAppendFile >= 0 ? commentAppendFile : files.currentFileIndex;
    if (index < 0 || static_cast<std::size_t>(index) >= files.Count()) {
        return;
    }
    const int readingIndex = files.currentFileIndex;
    if (index != readingIndex) {
        SelectFile(static_cast<std::size_t>(index));
    }
    RawByteFileT* file = currentFile;
    const UnicodeString name = file->GetName();

    // A recording that vanished is never created anew.
    const std::string path = NativePath(name);
    const bool exists = !path.empty() && ::access(path.c_str(), F_OK) == 0;
    if (!exists || file->Open(name, RawByteFileT::ModeRead | RawByteFileT::ModeWrite) != 0) {
        saveResult = rcCannotWrite;
    } else {
        status = 0;
        file->Seek(static_cast<std::int64_t>(commentAppendPosition), 0);
        receiver.Reset(false);
        headerPending = false;
        ReadHeaderOrNextFile();
        // Only the index packet at the position itself will do: the reader
        // must not have gone on to a following file.
        if (currentFile != file || PacketAvailable() != HVK::ptIndex) {
            status |= HVKRx::rcFileFailed;
        } else {
            status |= receiver.DispatchPacket(nullptr, 0);
        }
        if (status > 3) {
            saveResult = status;
        } else {
            const std::uint64_t blockStart = file->GetPosition();
            {
                HVKSenderT sender(file, receiver, commentAppendPosition);
                sender.SendCommitPacket();
                sender.SendUncommittedComments();
                sender.SendIndexPacket();
            }
            file->Flush();
            if (file->GetState() == 0) {
                commentsChanged = false;
                file->SetSizeCache(-1);
                file->Truncate(static_cast<std::int64_t>(file->GetPosition()));
            } else {
                // Never leave a torn block: back to the end of the index
                // packet the block was to follow.
                saveResult = rcWriteFailed;
                file->SetSizeCache(-1);
                file->ClearErrorAndSeek(static_cast<std::int64_t>(blockStart));
                file->Truncate(static_cast<std::int64_t>(blockStart));
            }
        }
    }

    // Whatever happened, the recording is read on.
    headerPending = false;
    receiver.Reset(false);
    const bool reopened = file->Open(name, RawByteFileT::ModeRead) == 0;
    status = reopened ? 0 : rcCannotOpen;
    if (currentFile != file) {
        // The index packet's search ran on into the next file.
        for (std::size_t i = 0; i < files.Count(); ++i) {
            if (files.At(i) == file) {
                SelectFile(i);
            }
        }
    }
    if (reopened && files.currentFileIndex != readingIndex) {
        SelectFile(static_cast<std::size_t>(readingIndex));
    }
}
