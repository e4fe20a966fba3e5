// The "PRINT" slice of the language tables: the report windows' texts, positions 383 to 435,
// before the live-data slice. Windows beneath the reports borrow texts of it.
#pragma once

namespace ReportTexts {
inline constexpr int kFirst = 383, kLast = 435;
} // namespace ReportTexts
