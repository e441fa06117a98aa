#pragma once

namespace velotrak {

// The mean radius of the Earth, in metres.
inline constexpr double earth_radius_m = 6'371'008.8;

// The great-circle distance in metres between two points given in degrees,
// by the haversine formula on a sphere of earth_radius_m.
double great_circle_m(double latitude1, double longitude1, double latitude2, double longitude2);

}  // namespace velotrak
