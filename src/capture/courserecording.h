#pragma once

#include "capture/lake/coursetruth.h"

#include <QSize>
#include <QString>

#include <expected>

struct JumpCourse;

struct CourseRecordingSettings {
    QString path;               // the AVI file
    QSize size{1280, 720};
    int rate = 30;              // frames per second
    double seconds = 6.0;
};

// Films a generated course from the start into an AVI through the station's
// recorder (MJPEG at the course's JPEG quantiser, every frame kept) and
// writes its truth beside it (TruthPathFor). Fails with the reason when the
// course does not fit the picture, the jump would land after the end, the
// recorder refuses the settings or a file cannot be written; a video left
// half-written by a failure is removed.
std::expected<CourseTruth, QString> RecordCourse(const JumpCourse& course, const CourseRecordingSettings& settings);

// OUT.avi's truth: OUT.truth.json.
QString TruthPathFor(const QString& videoPath);
