#pragma once
// The largest count of lots an account can still take, searched on a slack
// function: cover less requirement for a count, positive while the count is
// allowed. Each probe recalculates a whole portfolio, so the search steers by
// the slack's values (the requirement grows about linearly with the count)
// instead of halving blindly: along the slope until the slack turns, then by
// false position within the bracket.
// For a slack that falls once it starts falling the answer is the one a plain
// doubling and bisection would give.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace qxa {

inline constexpr int64_t kMaxLotsSearched = 999999;

// The most lots, at most kMaxLotsSearched, whose slack is above 0 (0 when one
// lot is already not allowed). `slack(lots)` is called for lots of 1 and more;
// the slack without an order, when known, only steers the first guess.
template <class Slack>
int64_t MaxLots(Slack&& slack, std::optional<double> slackOfNone = std::nullopt) {
    int64_t lo = 0;                     // the most lots known allowed (0 without a probe)
    int64_t hi = kMaxLotsSearched + 1;  // the fewest known not allowed
    double slackLo = slackOfNone.value_or(0.0), slackHi = 0.0;
    bool loKnown = slackOfNone.has_value();
    bool hiProbed = false;
    int64_t prevLo = 0;  // the allowed count before lo, for a slope while hi is unknown
    double slackPrevLo = 0.0;
    bool prevKnown = false;
    int lastSide = 0;       // +1: the latest probe moved lo, -1: hi
    int64_t widthMark = 0;  // the bracket's width when it last halved
    int sinceMark = 0;      // probes since then
    bool halve = false;     // false position gave up: bisection
    int64_t next = 1;
    while (true) {
        const double s = slack(next);
        const int side = s > 0 ? 1 : -1;
        if (side > 0) {
            prevLo = lo, slackPrevLo = slackLo, prevKnown = loKnown;
            lo = next, slackLo = s, loKnown = true;
            // The same end moved twice: the other end's slack is halved, so the
            // next guess is pulled towards it (the Illinois rule).
            if (hiProbed && lastSide > 0) slackHi /= 2;
        } else {
            hi = next, slackHi = s;
            if (hiProbed && lastSide < 0) slackLo /= 2;
            hiProbed = true;
        }
        lastSide = side;
        if (hi - lo < 2) return lo;

        // A bracket that has not halved in three probes (a slack with a cliff)
        // is halved from then on, so no slack takes much more than a bisection.
        if (hiProbed && (widthMark == 0 || hi - lo <= widthMark / 2)) {
            widthMark = hi - lo;
            sinceMark = 0;
        } else if (hiProbed && ++sinceMark >= 3) {
            halve = true;
        }

        double guess;  // where the slack is expected to reach 0
        if (hiProbed) {
            // On the line between the bracket's ends; halfway when a slack is not finite.
            guess = !halve && std::isfinite(slackLo) && std::isfinite(slackHi)
                        ? static_cast<double>(lo) + slackLo * static_cast<double>(hi - lo) / (slackLo - slackHi)
                        : static_cast<double>(lo) + static_cast<double>(hi - lo) / 2.0;
        } else if (!prevKnown) {
            guess = 2.0 * static_cast<double>(lo);  // no slope yet
        } else if (std::isfinite(slackLo) && slackLo < slackPrevLo) {
            guess = static_cast<double>(lo) +
                    slackLo * static_cast<double>(lo - prevLo) / (slackPrevLo - slackLo);  // the slope carried on
        } else {
            guess = static_cast<double>(hi - 1);  // the slack does not fall: try the most at once
        }
        // A guess on an allowed count is followed by the count past it, so a
        // linear slack ends in two probes; never outside the open bracket.
        const double lowest = static_cast<double>(lo + 1), highest = static_cast<double>(hi - 1);
        guess = std::floor(guess);
        if (!(guess >= lowest)) guess = lowest;  // NaN as well
        if (guess > highest) guess = highest;
        next = static_cast<int64_t>(guess);
    }
}

}  // namespace qxa
