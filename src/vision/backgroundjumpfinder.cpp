/*
 * Runs the jump search on a jthread started in the constructor. The lambda holds its own copies of
 * the path, the grid and `done`, and its stop token both ends frame reading through
 * StoppableFrames and keeps `done` from being called.
 */
#include "vision/backgroundjumpfinder.h"

#include "vision/recordingframes.h"
#include "vision/stoppableframes.h"

#include <memory>
#include <utility>

BackgroundJumpFinder::BackgroundJumpFinder(QString videoPath, GridRecord grid, std::function<void(Answer)> done)
    : m_videoPath(std::move(videoPath))
{
    m_thread = std::jthread([path = m_videoPath, grid, done = std::move(done)](std::stop_token stop) {
        auto opened = OpenRecordingFrames(path);
        if (!opened) {
            if (!stop.stop_requested())
                done(std::unexpected(opened.error()));
            return;
        }
        StoppableFrames frames(**opened, stop);
        Answer answer = FindJump(frames, grid);
        if (!stop.stop_requested())
            done(std::move(answer));
    });
}
