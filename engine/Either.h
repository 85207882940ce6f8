// A value of one of two kinds, Left (case 0) or Right (case 1), fixed when it is made. The image
// sources and the collision type argument are built on it.
#pragma once

#include <utility>
#include <variant>

namespace quarrow {

template <typename L, typename R> class Either {
public:
    /// A Left value.
    static Either Left(L value) { return Either(std::in_place_index<0>, std::move(value)); }
    /// A Right value.
    static Either Right(R value) { return Either(std::in_place_index<1>, std::move(value)); }

    /// 0 for Left, 1 for Right.
    int index() const { return static_cast<int>(_value.index()); }
    /// True for a Left value.
    bool isLeft() const { return _value.index() == 0; }
    /// True for a Right value.
    bool isRight() const { return _value.index() == 1; }
    /// The Left value; throws std::bad_variant_access for a Right one.
    const L& left() const { return std::get<0>(_value); }
    /// The Right value; throws std::bad_variant_access for a Left one.
    const R& right() const { return std::get<1>(_value); }

private:
    template <std::size_t I, typename V> Either(std::in_place_index_t<I> at, V&& value) : _value(at, std::forward<V>(value)) {}
    std::variant<L, R> _value;
};

} // namespace quarrow
