#ifndef ZUK_TESTS_SUPPORT_INITIAL_POSITION_TEXT_H
#define ZUK_TESTS_SUPPORT_INITIAL_POSITION_TEXT_H

namespace zuk::test {

// The initial position as CSA board rows with BLACK to move, written out by hand so that the
// readers and writers of position text are compared with a fixed answer rather than with
// each other.
inline constexpr const char* INITIAL_POSITION_CSA =
    "P1-KY-KE-GI-KI-OU-KI-GI-KE-KY\n"
    "P2 * -HI *  *  *  *  * -KA * \n"
    "P3-FU-FU-FU-FU-FU-FU-FU-FU-FU\n"
    "P4 *  *  *  *  *  *  *  *  * \n"
    "P5 *  *  *  *  *  *  *  *  * \n"
    "P6 *  *  *  *  *  *  *  *  * \n"
    "P7+FU+FU+FU+FU+FU+FU+FU+FU+FU\n"
    "P8 * +KA *  *  *  *  * +HI * \n"
    "P9+KY+KE+GI+KI+OU+KI+GI+KE+KY\n"
    "+\n";

}  // namespace zuk::test

#endif
