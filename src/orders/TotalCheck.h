#pragma once
// The total box of an order window must hold an amount above zero before an order is
// stored: an empty, unreadable, zero or negative total is refused (a negative one
// would raise a prepaid balance).

#include "Money.h"

#include <optional>

inline std::optional<Money> readableOrderTotal(const QString &text)
{
    const std::optional<Money> total = Money::parse(text.trimmed());
    if (!total || !(Money() < *total))
        return std::nullopt;
    return total;
}
