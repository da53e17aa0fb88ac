// Fixed texts (labels, check boxes, buttons) keep the boxes the layout drew,
// unless the fonts the system really has need more room: then the box grows
// rather than cutting the text. Both front ends measure with their own toolkit
// and place with this one rule.
#pragma once

#include <functional>
#include <vector>

// A box in its parent's client area, in the unit the caller measures in.
struct TTextBox {
    int X = 0, Y = 0, W = 0, H = 0;
    bool operator==(const TTextBox& other) const {
        return X == other.X && Y == other.Y && W == other.W && H == other.H;
    }
};

// The edge that stays where the layout put it when the box grows wider: the
// text's own alignment (a right-aligned link keeps its right edge, a button
// its centre).
enum class TTextAnchor { Left, Right, Centre };

struct TTextFit {
    TTextAnchor Anchor = TTextAnchor::Left;
    // The text breaks into lines at the box's width: it needs height, not width.
    bool Wraps = false;
    // What the text needs: its width on one line, or, when it wraps, its
    // height at the box's width.
    int Needed = 0;
    // The parent's client area, which the box never leaves by growing.
    int ParentWidth = 0, ParentHeight = 0;
    // The other controls on the same parent: a box grows up to the nearest
    // one in its way, never over it. Those it already overlaps as drawn (a
    // background, a page control over instructions) do not count.
    std::vector<TTextBox> Siblings;
};

// The box for the text: as drawn when the text fits, otherwise grown to what
// the text needs, as far as the parent and the siblings leave room. Never
// smaller than drawn.
TTextBox FitTextBox(const TTextBox& drawn, const TTextFit& fit);

// FitTextBox for a text whose size may give a little: where even the grown
// box is short of room, the text takes a pixel less at a time, down to nine
// tenths of `pixelSize`, rather than lose its end. `measure(shrink)` draws the
// text `shrink` pixels smaller and says what it needs then (fit.Needed); a
// `pixelSize` of 0 or less never shrinks.
TTextBox FitShrinkingText(const TTextBox& drawn, TTextFit& fit, int pixelSize,
                          const std::function<int(int shrink)>& measure);
