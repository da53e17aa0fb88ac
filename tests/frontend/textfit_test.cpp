// The rule that grows a fixed text's box instead of cutting the text.
#include <gtest/gtest.h>

#include "frontend/textfit.h"

// The anchor names the side that stays put while the box widens; wrapped text keeps its width and
// grows down instead. The centre case that wants 80 from 40 would need 20 more on each side, but
// only 10 are free on the left, so it takes 10 on both sides and ends at 60.
TEST(TextFit, GrowsOnlyAsFarAsTheTextNeedsAndTheParentAllows) {
    using A = TTextAnchor;
    struct TCase {
        const char* Name;
        TTextBox Drawn;
        // In order: the anchor, whether the text wraps, the size it needs (a width, or a height
        // when it wraps), the parent's width and height, and the siblings.
        TTextFit Fit;
        TTextBox Expected;
    };
    // The parent is 200 x 100 throughout.
    const TCase cases[] = {
        {"fits: unchanged", {10, 10, 50, 13}, {A::Left, false, 50, 200, 100, {}}, {10, 10, 50, 13}},
        {"never shrinks", {10, 10, 50, 13}, {A::Left, false, 20, 200, 100, {}}, {10, 10, 50, 13}},
        {"left: grows right",
         {10, 10, 50, 13},
         {A::Left, false, 80, 200, 100, {}},
         {10, 10, 80, 13}},
        {"left: up to the parent's edge",
         {150, 10, 30, 13},
         {A::Left, false, 90, 200, 100, {}},
         {150, 10, 50, 13}},
        {"right: keeps its right edge",
         {100, 10, 50, 13},
         {A::Right, false, 70, 200, 100, {}},
         {80, 10, 70, 13}},
        {"right: up to the left edge",
         {10, 10, 50, 13},
         {A::Right, false, 90, 200, 100, {}},
         {0, 10, 60, 13}},
        {"centre: both sides",
         {50, 10, 40, 20},
         {A::Centre, false, 60, 200, 100, {}},
         {40, 10, 60, 20}},
        {"centre: until an edge",
         {10, 10, 40, 20},
         {A::Centre, false, 80, 200, 100, {}},
         {0, 10, 60, 20}},
        {"wraps: grows down",
         {10, 10, 50, 26},
         {A::Left, true, 39, 200, 100, {}},
         {10, 10, 50, 39}},
        {"wraps: up to the bottom",
         {10, 80, 50, 13},
         {A::Left, true, 39, 200, 100, {}},
         {10, 80, 50, 20}},
        {"wraps: width unchanged however wide",
         {10, 10, 50, 13},
         {A::Right, true, 500, 200, 100, {}},
         {10, 10, 50, 90}},
        {"box already past the parent: kept",
         {190, 10, 30, 13},
         {A::Left, false, 40, 200, 100, {}},
         {190, 10, 30, 13}},
    };
    // Siblings stop the growth; one the box already overlaps does not.
    const std::vector<TTextBox> siblings = {{100, 0, 20, 60}, {0, 50, 200, 10}, {5, 5, 190, 40}};
    // The third sibling covers y 5 to 45 and nearly the full width, so each drawn box below starts
    // inside it and it sets no limit. The other two do.
    TTextFit right{A::Left, false, 150, 200, 100, siblings};
    const TTextFit down{A::Left, true, 80, 200, 100, siblings};
    const TTextFit left{A::Right, false, 150, 200, 100, siblings};
    // Growing right from 10 stops at the sibling at 100, giving a width of 90. Growing down from
    // 10 stops at 50, giving 40. Growing left keeps the right edge at 180 and stops at 120, giving
    // 60.
    const TCase withSiblings[] = {
        {"left: up to the sibling on its right", {10, 10, 50, 13}, right, {10, 10, 90, 13}},
        {"wraps: down to the sibling below", {10, 10, 50, 13}, down, {10, 10, 50, 40}},
        {"right: back to the sibling on its left", {130, 10, 50, 13}, left, {120, 10, 60, 13}},
    };
    for (const TCase& c : withSiblings) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(FitTextBox(c.Drawn, c.Fit), c.Expected);
    }
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TTextBox got = FitTextBox(c.Drawn, c.Fit);
        EXPECT_EQ(got.X, c.Expected.X);
        EXPECT_EQ(got.Y, c.Expected.Y);
        EXPECT_EQ(got.W, c.Expected.W);
        EXPECT_EQ(got.H, c.Expected.H);
    }
}

TEST(TextFit, ShrinksAPixelAtATimeDownToNineTenthsOnlyWhereGrowingIsNotEnough) {
    struct TCase {
        const char* Name;
        int PixelSize;
        std::vector<int> NeededAtShrink; // what the text needs 0, 1, 2... pixels smaller
        int ExpectedCalls;
        int ExpectedWidth;
    };
    // A box 80 wide in a parent 100 wide: it grows to 100 at the most.
    const TCase cases[] = {
        {"grown box enough: full size", 20, {95, 80}, 1, 95},
        {"fits a pixel smaller", 20, {110, 100, 90}, 2, 100},
        {"nine tenths at the most", 20, {130, 125, 120, 100}, 3, 100},
        {"a small text does not shrink", 9, {110, 100}, 1, 100},
        {"no pixel size: never shrinks", -1, {110, 100}, 1, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTextFit fit{TTextAnchor::Left, false, 0, 100, 50, {}};
        std::vector<int> shrinks;
        const TTextBox got = FitShrinkingText({0, 0, 80, 13}, fit, c.PixelSize, [&](int shrink) {
            shrinks.push_back(shrink);
            return c.NeededAtShrink.at(static_cast<size_t>(shrink));
        });
        EXPECT_EQ(static_cast<int>(shrinks.size()), c.ExpectedCalls);
        for (size_t i = 0; i < shrinks.size(); ++i)
            EXPECT_EQ(shrinks[i], static_cast<int>(i));
        EXPECT_EQ(got, (TTextBox{0, 0, c.ExpectedWidth, 13}));
    }
}
