// A cell's advanced runoff values shared by the water-quality tests.
#pragma once

#include "test_support.h"

namespace tavo::test {

// Nitrogen, phosphorus and CBOD event-mean values of month `mo`; a quarter
// of the nitrogen is ammonia and half nitrate, a quarter of the phosphorus
// inorganic; phytoplankton carbon 1.5.
inline void advanced_runoff_values(const CellRef& c, int mo, float n, float p, float cbod) {
    c.cq.emc(1, mo) = n;
    c.cq.emc(2, mo) = p;
    c.cq.emc(3, mo) = cbod;
    c.cq.frac_nh3 = 0.25f;
    c.cq.frac_no3 = 0.5f;
    c.cq.frac_ip = 0.25f;
    c.cq.runoff_phyt = 1.5f;
}

}  // namespace tavo::test
