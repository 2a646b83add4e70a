#ifndef GRID_TESTS_EXPECTED_LINES_H
#define GRID_TESTS_EXPECTED_LINES_H

#include <string>

// The trace lines a test expects, from the addresses (as the trace writes
// them) and numbers they should hold.

inline std::string element_line(const std::string& address, int index, int length)
{
    return "[1] arr1 new   " + address + "    " + std::to_string(index) + "   len:" + std::to_string(length);
}

inline std::string copy_line(const std::string& address, int index, int length)
{
    return "[deep_copy]   " + address + "    " + std::to_string(index) + "   len:" + std::to_string(length);
}

inline std::string assignment_line(const std::string& row)
{
    return "operator=   this  :  " + row;
}

inline std::string new_copy_line(const std::string& block)
{
    return "[deep_copy] arr1 new    " + block;
}

inline std::string row_finished_line(const std::string& row)
{
    return "&arr2[i] Array1D()   " + row;
}

#endif
