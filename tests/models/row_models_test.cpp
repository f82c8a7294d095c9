// The row-by-row models against row-models.csv: 3,000 cases of the
// reference library's, guards included.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "models/boland.h"
#include "models/disc.h"
#include "models/erbs_driesse.h"
#include "models/louche.h"
#include "models/model_terms.h"
#include "models/orgill_hollands.h"
#include "tests/models/reference_table.h"

struct row_case {
  double ghi, zenith;
  int day_of_year;
  double pressure_pa, e0;
};

struct row_model {
  const char* column;  // the table's columns are column + "_dhi", column + "_dni"
  component_split (*split)(const row_case&);
};

static const row_model row_models[] = {
    {"erbs_driesse", [](const row_case& c) { return erbs_driesse(c.ghi, c.zenith, c.e0); }},
    {"orgill_hollands", [](const row_case& c) { return orgill_hollands(c.ghi, c.zenith, c.e0); }},
    {"boland", [](const row_case& c) { return boland(c.ghi, c.zenith, c.e0, boland_quarter_hourly); }},
    {"boland_hourly", [](const row_case& c) { return boland(c.ghi, c.zenith, c.e0, boland_hourly); }},
    {"louche", [](const row_case& c) { return louche(c.ghi, c.zenith, c.e0); }},
    {"disc",
     [](const row_case& c) { return disc_split(c.ghi, c.zenith, disc(c.ghi, c.zenith, c.day_of_year, c.pressure_pa)); }},
};

TEST(row_models, agree_with_the_reference_table) {
  const reference_table table = read_reference_table("row-models.csv");
  ASSERT_EQ(table.rows.size(), 3000u);
  const size_t ghi = table.column("ghi"), zenith = table.column("zenith"), day = table.column("day_of_year"),
               pressure = table.column("pressure_pa"), extraterrestrial = table.column("extraterrestrial");
  size_t dhi_column[std::size(row_models)], dni_column[std::size(row_models)];
  for (size_t m = 0; m < std::size(row_models); ++m) {
    dhi_column[m] = table.column(std::string(row_models[m].column) + "_dhi");
    dni_column[m] = table.column(std::string(row_models[m].column) + "_dni");
  }
  for (size_t r = 0; r < table.rows.size(); ++r) {
    const int day_of_year = static_cast<int>(table.number(r, day));
    const row_case c{table.number(r, ghi), table.number(r, zenith), day_of_year, table.number(r, pressure),
                     extraterrestrial_normal(day_of_year)};
    const std::string where = "line " + std::to_string(r + 2) + " (ghi " + table.rows[r][ghi] + ", zenith " +
                              table.rows[r][zenith] + ", day " + table.rows[r][day] + ")";
    EXPECT_TRUE(agrees(c.e0, table.number(r, extraterrestrial)))
        << where << ": extraterrestrial " << c.e0 << ", reference " << table.rows[r][extraterrestrial];
    for (size_t m = 0; m < std::size(row_models); ++m) {
      const component_split s = row_models[m].split(c);
      const double dhi = table.number(r, dhi_column[m]), dni = table.number(r, dni_column[m]);
      EXPECT_TRUE(agrees(s.dhi, dhi) && agrees(s.dni, dni))
          << where << ", " << row_models[m].column << ": dhi " << s.dhi << " dni " << s.dni << ", reference "
          << dhi << ", " << dni;
    }
  }
}

TEST(row_models, standard_atmosphere_at_sea_level) { EXPECT_NEAR(pressure_of_elevation(0), 101325.0, 1.0); }
