#pragma once

#include <QPointF>
#include <QString>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

// The ski tails on one frame the close look used, against the touchdown
// fitted to all of them.
struct TailCheck {
    std::int64_t frame = 0;
    std::optional<QPointF> seen; // none: no tails were found on this frame
    QPointF fitted;              // where the fitted touchdown puts them
    // How the fitted tails move on the picture, in pixels, as each of the
    // touchdown's numbers grows by one: its moment (frames), the skis'
    // sink and speed (m/s), the point of contact's survey X and Y (metres).
    std::array<QPointF, 5> slopes{};
};

// What the finder saw of one touchdown.
struct TouchdownEvidence {
    double contactMoment = 0.0; // frames from frame 0
    std::vector<TailCheck> tails;
    // Frames after contact on which the skis' band placed the landing
    // across the course.
    int bandFrames = 0;
};

// How sure one proposal is: its spread (one standard deviation, frames for
// the contact, metres along the course for the landing), and why nothing is
// proposed, as the end of "No proposal: ...", without a full stop; empty
// when the proposal is offered.
struct Sureness {
    double spread = std::numeric_limits<double>::quiet_NaN();
    QString unsure;
    bool offered() const { return unsure.isEmpty(); }
};

struct ProposalSureness {
    Sureness contact;
    Sureness landing;
    // Around contact, the frames in which the tails were missed or lay off
    // the fit, and how many agreed with it.
    int hiddenFrames = 0;
    int agreeingFrames = 0;
};

// Judges a touchdown by what the close look saw: whether the tails were
// found on the frames around contact and lie on the fit (spray, a wake or
// the skier's mirror image hide or move them), and how sharply the frames
// that agree pin its moment and its point. Says why, for the operator,
// when the contact frame or the landing point should not be proposed.
ProposalSureness JudgeTouchdown(const TouchdownEvidence& evidence);

// The operator's line for a proposal the station withholds.
QString NoProposalLine(const Sureness& sureness);
