#pragma once

#include "capture/lake/pinholecamera.h"

#include <QString>

#include <expected>
#include <vector>

struct JumpCourse;

// The most cameras a station films one course with: one per grid.
inline constexpr int maxShoreCameras = 3;

// The stands of `count` cameras (1 to maxShoreCameras) filming one course
// at once from its shore: the first is the course's own camera, the second
// stands farther down the shore towards the far buoys, the third farther up
// towards the ramp. Each is a plausible stand of its own (5 to 15 m high,
// a field of view of at most 60 degrees, the horizon near level) that sees
// all five buoys and the end of the flight with the first second on the
// water, and whose grid would pass the set-up's field-of-view check. The
// same course always gives the same stands. Fails, naming the camera, when
// no stand along the shore sees all that; never for the first.
std::expected<std::vector<CameraPlacement>, QString> ShoreCameras(const JumpCourse& course, int count);

// Where camera `camera` (1-based) of a course filmed into `videoPath`
// writes: the first into videoPath itself, camera k into OUT-k beside it
// (OUT-2.avi for OUT.avi), so its truth is OUT-k.truth.json.
QString ShoreCameraVideoPath(const QString& videoPath, int camera);
