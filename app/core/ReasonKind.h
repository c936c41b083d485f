// Why points were awarded, as the addon names it in a points history.
#pragma once

#include <cstdint>
#include <string_view>

namespace vemra::tallymark::tallymarker::data {

enum class ReasonKind : std::int32_t {
    dkpAdjust = 0,
    onTimeBonus = 1,
    weeklyDecay = 2,
    otherReason = 3,
};

inline constexpr std::string_view kDkpAdjustText = "DKP Adjust";
inline constexpr std::string_view kOnTimeBonusText = "On Time Bonus";
inline constexpr std::string_view kWeeklyDecayText = "Weekly Decay";
inline constexpr std::string_view kOtherReasonText = "unknown";

// Values outside the enumeration read as "unknown".
std::string_view reasonKindText(ReasonKind kind);

// Exact, case-sensitive match of the whole text; anything unrecognised is otherReason.
ReasonKind reasonKindFromText(std::string_view text);

}  // namespace vemra::tallymark::tallymarker::data
