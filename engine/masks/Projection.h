// A closed interval on an axis: the shadow of a shape projected onto a direction, which the
// separating-axis tests compare pairwise.
#pragma once

#include <string>

namespace quarrow::masks {

class Projection {
public:
    /// Upper end of the interval.
    double max = 0;
    /// Lower end of the interval.
    double min = 0;

    /// True unless the intervals are apart; intervals that only touch overlap.
    bool overlaps(const Projection& other) const { return !(min > other.max || other.min > max); }
    /// max − other.min when this interval reaches further up (strictly), otherwise other.max − min.
    double getOverlap(const Projection& other) const {
        return max > other.max ? max - other.min : other.max - min;
    }
    /// "[ min, max ]", each number in its shortest form of at most 15 significant digits.
    std::string toString() const;

    /// The shadow of the box from (left, top) to (right, bottom) on the direction (axisX, axisY): the
    /// least and the greatest of its corners' dot products with the direction.
    static Projection ofBox(double axisX, double axisY, double left, double top, double right, double bottom);
};

} // namespace quarrow::masks
