/*
 * Converts between reason kinds and their fixed texts, with both directions using the same
 * constants.
 */
#include "app/core/ReasonKind.h"

namespace vemra::tallymark::tallymarker::data {

std::string_view reasonKindText(ReasonKind kind) {
    switch (kind) {
        case ReasonKind::dkpAdjust:
            return kDkpAdjustText;
        case ReasonKind::onTimeBonus:
            return kOnTimeBonusText;
        case ReasonKind::weeklyDecay:
            return kWeeklyDecayText;
        case ReasonKind::otherReason:
            break;
    }
    // otherReason lands here, and so does a number that matches no case, since the switch has no
    // default.
    return kOtherReasonText;
}

ReasonKind reasonKindFromText(std::string_view text) {
    if (text == kDkpAdjustText) {
        return ReasonKind::dkpAdjust;
    }
    if (text == kOnTimeBonusText) {
        return ReasonKind::onTimeBonus;
    }
    if (text == kWeeklyDecayText) {
        return ReasonKind::weeklyDecay;
    }
    // "unknown" needs no comparison of its own: it falls through to otherReason.
    return ReasonKind::otherReason;
}

}  // namespace vemra::tallymark::tallymarker::data
