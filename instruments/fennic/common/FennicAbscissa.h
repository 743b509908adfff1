// The abscissa column of the analyzers' text tables: each row's frequency or
// speed computed in double and written "%+.Ne" with as many decimals as the
// spacing of the rows needs, so fine lines high up keep their own values.
#pragma once

#include <functional>
#include <string>

namespace fennic {

// Decimals of the "%+.Ne" cells for rows step apart, the largest value being
// largest: four, as every value has, where that already gives each row
// exactly; else the fewest that give every row exactly, or that make the last
// digit at most a five-hundredth of step (a spacing with no short decimal
// form, 25600/65536 Hz), so that each printed row lies within a thousandth of
// step of its own and no two rows read alike.
int AbscissaDecimals(double step, double largest);

// The rows of values (text of VectorsToFile, one row a line), each after the
// cell "%+.Ne\t" of abscissa(r) for row r, N being decimals.
std::string PrependAbscissa(const std::string& values, int rows, int decimals,
                            const std::function<double(int)>& abscissa);

} // namespace fennic
