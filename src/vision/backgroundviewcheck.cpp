/*
 * Runs CheckRecordingView on a jthread started in the constructor, which owns moved copies of the
 * path, the grid and `done`. A stop request ends frame reading through StoppableFrames and keeps
 * `done` from being called.
 */
#include "vision/backgroundviewcheck.h"

#include "vision/recordingframes.h"
#include "vision/stoppableframes.h"

#include <utility>

BackgroundViewCheck::BackgroundViewCheck(QString videoPath, GridRecord grid, std::function<void(ViewCheck)> done)
{
    m_thread = std::jthread([path = std::move(videoPath), grid = std::move(grid),
                             done = std::move(done)](std::stop_token stop) {
        auto opened = OpenRecordingFrames(path);
        if (!opened) {
            if (!stop.stop_requested()) {
                // A recording that cannot be opened answers a default ViewCheck whose `unsure`
                // holds the open error.
                ViewCheck unread;
                unread.unsure = opened.error();
                done(std::move(unread));
            }
            return;
        }
        StoppableFrames frames(**opened, stop);
        ViewCheck check = CheckRecordingView(frames, grid);
        if (!stop.stop_requested())
            done(std::move(check));
    });
}
