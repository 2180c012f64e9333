// The staff screens headless: hiring, assigning, renaming and the skill popups.
#include <gtest/gtest.h>
