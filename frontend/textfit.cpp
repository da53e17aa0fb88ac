#include "frontend/textfit.h"

#include <algorithm>

namespace {

bool Overlap(int a, int aSize, int b, int bSize) {
    return a < b + bSize && b < a + aSize;
}

bool Overlaps(const TTextBox& a, const TTextBox& b) {
    return Overlap(a.X, a.W, b.X, b.W) && Overlap(a.Y, a.H, b.Y, b.H);
}

// How far the box may reach: the parent's edges, narrowed by the siblings
// beside it (same rows) and below it (same columns).
struct TRoom {
    int Left = 0, Right = 0, Bottom = 0;
};

TRoom RoomOf(const TTextBox& box, const TTextFit& fit) {
    TRoom room{0, fit.ParentWidth, fit.ParentHeight};
    for (const TTextBox& other : fit.Siblings) {
        if (Overlaps(box, other))
            continue;
        if (Overlap(box.Y, box.H, other.Y, other.H)) {
            if (other.X >= box.X + box.W)
                room.Right = std::min(room.Right, other.X);
            else if (other.X + other.W <= box.X)
                room.Left = std::max(room.Left, other.X + other.W);
        }
        if (Overlap(box.X, box.W, other.X, other.W) && other.Y >= box.Y + box.H)
            room.Bottom = std::min(room.Bottom, other.Y);
    }
    return room;
}

} // namespace

TTextBox FitTextBox(const TTextBox& drawn, const TTextFit& fit) {
    TTextBox box = drawn;
    const TRoom room = RoomOf(drawn, fit);
    if (fit.Wraps) {
        // More lines go below.
        box.H = std::clamp(fit.Needed, drawn.H, std::max(room.Bottom - drawn.Y, drawn.H));
        return box;
    }
    if (fit.Needed <= drawn.W)
        return box;
    const int right = drawn.X + drawn.W;
    switch (fit.Anchor) {
    case TTextAnchor::Left:
        box.W = std::min(fit.Needed, std::max(room.Right - drawn.X, drawn.W));
        break;
    case TTextAnchor::Right:
        box.W = std::min(fit.Needed, std::max(right - room.Left, drawn.W));
        box.X = right - box.W;
        break;
    case TTextAnchor::Centre: {
        // Both sides grow alike, the centre stays, until one side meets an edge.
        const int centre = drawn.X + drawn.W / 2;
        const int half = std::min(centre - room.Left, room.Right - centre);
        box.W = std::min(fit.Needed, std::max(2 * half, drawn.W));
        box.X = drawn.X - (box.W - drawn.W) / 2;
        break;
    }
    }
    return box;
}

TTextBox FitShrinkingText(const TTextBox& drawn, TTextFit& fit, int pixelSize,
                          const std::function<int(int shrink)>& measure) {
    for (int shrink = 0;; ++shrink) {
        fit.Needed = measure(shrink);
        const TTextBox box = FitTextBox(drawn, fit);
        if (fit.Needed <= (fit.Wraps ? box.H : box.W) || shrink >= pixelSize / 10)
            return box;
    }
}
