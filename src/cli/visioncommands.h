#pragma once

#include <QStringList>

class QTextStream;

// The picture-analysis commands of rampscope-cli:
//   lake --seed N [--cameras K] [--size WxH] [--rate R] [--seconds S] OUT.avi
//             a generated jump course filmed into OUT.avi, its truth in
//             OUT.truth.json; with K cameras at once the others into
//             OUT-2.avi and OUT-3.avi, each with its truth
//   buoys FRAME.bmp
//             the five buoys found on a frame, one line each
//   propose VIDEO FILE.ipt
//             the contact frame and the landing point found in a recording,
//             through the grid of FILE.ipt
//   check-view VIDEO FILE.ipt
//             whether the recording's view is still the one the grid of
//             FILE.ipt was set up on: one line; exits 0 when unchanged, 3
//             when the camera or a buoy moved, 4 when the buoys were not
//             found surely enough to tell
// Return 0 on success and 2 with one line on err for any failure.
int LakeCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int BuoysCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int ProposeCommand(const QStringList& args, QTextStream& out, QTextStream& err);
int CheckViewCommand(const QStringList& args, QTextStream& out, QTextStream& err);
