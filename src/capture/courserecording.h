#pragma once

#include "capture/codecwriter.h"
#include "capture/lake/coursetruth.h"
#include "capture/lake/viewdisturbance.h"

#include <QSize>
#include <QString>

#include <expected>

struct JumpCourse;
struct JumpDay;

struct CourseRecordingSettings {
    QString path;               // the AVI file (or MP4 for H.264 and HEVC)
    QSize size{1280, 720};
    int rate = 30;              // frames per second
    double seconds = 6.0;
    CourseCodec codec = CourseCodec::Mjpeg;
    double keyFrameSeconds = 2.0; // H.264 and HEVC: a key frame this often
};

// Films a generated course from the start into an AVI through the station's
// recorder (MJPEG at the course's JPEG quantiser, every frame kept), or in
// H.264 or HEVC through CodecWriter at a quality that follows the same
// quantiser, and
// writes its truth beside it (TruthPathFor). Fails with the reason when the
// course does not fit the picture, the jump would land after the end, the
// recorder refuses the settings or a file cannot be written; a video left
// half-written by a failure is removed.
//
// With a `disturbance`, the course is filmed as the disturbance leaves it
// (the camera turned, a buoy drifted) while the truth stays that of the
// course as set up: a grid made from the truth is the grid of the view
// before it moved.
std::expected<CourseTruth, QString> RecordCourse(const JumpCourse& course, const CourseRecordingSettings& settings,
                                                 const ViewDisturbance& disturbance = {});

// Films a generated day from its start for `settings.seconds` (the day's
// length when 0) and writes its truth beside it (DayTruthJson): the same
// way, with the same failures, as RecordCourse but for the jumps, which may
// lie anywhere in it.
std::expected<void, QString> RecordDay(const JumpDay& day, const CourseRecordingSettings& settings);

// OUT.avi's (or OUT.mp4's) truth: OUT.truth.json.
QString TruthPathFor(const QString& videoPath);
