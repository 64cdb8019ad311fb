# GoogleTest for the unit tests.
find_package(GTest REQUIRED)
