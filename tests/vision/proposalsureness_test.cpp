// How sure a proposal is, from the tails the close look saw: silent where
// spray, a wake or tails off the fit leave the touch unseen or unpinned,
// offering where the frames agree. Synthetic sightings here; the finder's
// own on generated courses with spray painted over the skis in
// vision_test.cpp.
#include "vision/proposalsureness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

// A touchdown at frame 73.4 seen from the shore: the tails run 6 px a
// frame across the picture, come down 2 px a frame until the touch and run
// level after it; 20 px a metre along the course, 12 across.
constexpr double moment = 73.4;

TailCheck checkAt(std::int64_t frame, double metreScale)
{
    const double since = frame - moment;
    TailCheck c;
    c.frame = frame;
    c.fitted = QPointF(400.0 + 6.0 * since, 300.0 + (since < 0 ? 2.0 * since : 0.0));
    const double seconds = since / 30.0;
    c.slopes[0] = QPointF(-6.0, since < 0 ? -2.0 : 0.0);          // moment, a frame later
    c.slopes[1] = QPointF(0.0, since < 0 ? -20.0 * seconds : 0.0); // sink
    c.slopes[2] = QPointF(20.0 * seconds, 0.0);                    // speed
    c.slopes[3] = QPointF(20.0 * metreScale, 0.0);                 // survey X
    c.slopes[4] = QPointF(0.0, 12.0 * metreScale);                 // survey Y
    return c;
}

// Frames 65 to 85 with the tails on the fit give or take `scatter` (one
// frame high, the next low), changed by `change` frame by frame; a metre
// on the water makes `metreScale` times the pixels above.
TouchdownEvidence evidence(double scatter, const std::function<void(TailCheck&)>& change = nullptr, int bands = 8,
                           double metreScale = 1.0)
{
    TouchdownEvidence e;
    e.contactMoment = moment;
    e.bandFrames = bands;
    for (std::int64_t n = 65; n <= 85; ++n) {
        TailCheck c = checkAt(n, metreScale);
        c.seen = c.fitted + QPointF(0.0, n % 2 ? scatter : -scatter);
        if (change)
            change(c);
        e.tails.push_back(c);
    }
    return e;
}

const auto hide = [](std::int64_t first, std::int64_t last) {
    return [=](TailCheck& c) {
        if (c.frame >= first && c.frame <= last)
            c.seen.reset();
    };
};

TEST(ProposalSureness, SilentWhereTheTouchWasNotSeenOrNotPinned)
{
    const struct {
        const char* name;
        TouchdownEvidence evidence;
        const char* contact; // why no contact frame; empty: offered
        const char* landing; // why no landing point; empty: offered
    } cases[] = {
        {"every frame on the fit", evidence(0.4), "", ""},
        {"a drop of spray on the contact frame alone", evidence(0.4, hide(74, 74)), "", ""},
        {"spray over two frames", evidence(0.4, hide(73, 74)), "the skis are hidden by spray or a wake on frames 73\u201374",
         "the skis are hidden by spray or a wake on frames 73\u201374"},
        {"drops of spray here and there", evidence(0.4, [](TailCheck& c) {
             if (c.frame == 71 || c.frame == 72 || c.frame == 75)
                 c.seen.reset();
         }),
         "the skis are hidden by spray or a wake on frames 71\u201372 and 75",
         "the skis are hidden by spray or a wake on frames 71\u201372 and 75"},
        {"spray over the touch", evidence(0.4, hide(71, 76)),
         "the skis are hidden by spray or a wake on frames 71\u201376",
         "the skis are hidden by spray or a wake on frames 71\u201376"},
        {"spray from the touch on", evidence(0.4, hide(74, 85)),
         "the skis are hidden by spray or a wake on frames 74\u201377",
         "the skis are hidden by spray or a wake on frames 74\u201377"},
        {"the mirror image taken for the tails around the touch",
         evidence(0.4, [](TailCheck& c) {
             if (c.frame >= 72 && c.frame <= 75)
                 c.seen = c.fitted + QPointF(0.0, 7.0);
         }),
         "the ski tails seen on frames 72\u201375 do not follow one touchdown",
         "the ski tails seen on frames 72\u201375 do not follow one touchdown"},
        {"no tails before the touch",
         evidence(0.4, hide(0, 73)),
         "the skis are hidden by spray or a wake on frames 71\u201373",
         "the skis are hidden by spray or a wake on frames 71\u201373"},
        {"tails too scattered to place the touch", evidence(2.4),
         "the moment the skis touch the water is not clear (within 0.9 frames)",
         "the moment the skis touch the water is not clear (within 0.9 frames)"},
        {"tails a little scattered", evidence(1.0), "", ""},
        {"a pixel covers about a metre of water", evidence(0.4, nullptr, 8, 0.06), "",
         "the point of contact is not clear (within 1.13 m)"},
        {"a pixel covers a third of a metre", evidence(0.4, nullptr, 8, 0.25), "", ""},
        {"the skis' band lost after the touch", evidence(0.4, nullptr, 2), "",
         "the skis were seen on the water after the touch on too few frames"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProposalSureness sure = JudgeTouchdown(c.evidence);
        EXPECT_EQ(sure.contact.unsure.toStdString(), c.contact);
        EXPECT_EQ(sure.landing.unsure.toStdString(), c.landing);
        EXPECT_EQ(sure.contact.offered(), *c.contact == '\0');
        EXPECT_TRUE(std::isfinite(sure.contact.spread) || !sure.contact.offered());
        if (!sure.contact.offered()) {
            EXPECT_EQ(NoProposalLine(sure.contact), QStringLiteral("No proposal: %1.").arg(sure.contact.unsure));
        }
    }
}

} // namespace
