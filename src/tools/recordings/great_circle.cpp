/*
 * Turns two points in degrees into a distance over the sphere, by way of the haversine and its
 * inverse.
 */
#include "tools/recordings/great_circle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velotrak {

double great_circle_m(double latitude1, double longitude1, double latitude2, double longitude2) {
  constexpr double radians = std::numbers::pi / 180.0;
  const double phi1 = latitude1 * radians, phi2 = latitude2 * radians;
  const double half_dphi = (phi2 - phi1) / 2.0;
  const double half_dlambda = (longitude2 - longitude1) * radians / 2.0;
  const double s1 = std::sin(half_dphi), s2 = std::sin(half_dlambda);
  // Rounding can lift the sum just past 1 for nearly opposite points, where asin would give NaN.
  const double h = std::min(1.0, s1 * s1 + std::cos(phi1) * std::cos(phi2) * s2 * s2);
  return 2.0 * earth_radius_m * std::asin(std::sqrt(h));
}

}  // namespace velotrak
