// Structures on the links between reaches: weirs, pumps, culverts and gates.
// Each takes water from from_reach and delivers it to to_reach (0 is the
// outfall). Levels in feet, flows in cfs; monthly tables are indexed by the
// calendar month. Every record starts zeroed.
#pragma once

#include <string>

#include "core/array.h"

namespace tavo {

struct weir_type {
    int from_reach = 0;
    int to_reach = 0;
    int direction = 0;  // +1 or -1 on the link it hangs on
    float weir_coef = 0.0f;
    float tailwater = 0.0f;  // downstream level of an outfall weir
    Fixed1<float, 12> crest_elev;  // -99999.0 for an outfall weir
    float crest_length = 0.0f;
    float flow = 0.0f;
    bool outfall = false;
};

// Fields in the order the hot-start file writes them, spares included.
struct pump_type {
    int from_reach = 0;
    int to_reach = 0;
    int pump_spare_a = 0;
    int direction = 0;
    int pump_spare_b = 0;
    Fixed1<float, 12> in_from_max;   // pumping in while the from stage is below
    Fixed1<float, 12> in_to_min;     // ... and the to stage is above
    Fixed1<float, 12> out_to_max;    // pumping out while the to stage is below
    Fixed1<float, 12> out_from_min;  // ... and the from stage is above
    float rate_in = 0.0f;
    float rate_out = 0.0f;
    float flow = 0.0f;
    float pump_spare_c = 0.0f;
    std::string pump_text;  // 120 characters
    bool outfall = false;
    bool pump_on_in = false;
    bool pump_on_out = false;
};

// One pump in one routing sub-step: whether it pumps in, its flow along
// its link and the stages of its from-reach and to-reach.
struct pump_record_type {
    bool pump_on_in = false;
    float flow = 0.0f;
    float h_f = 0.0f;
    float h_t = 0.0f;
};

struct culvert_type {
    int from_reach = 0;
    int to_reach = 0;
    int direction = 0;
    float culvert_coef = 0.0f;
    float culvert_height = 0.0f;  // top = invert_elev + culvert_height
    float culvert_col5 = 0.0f;
    float culvert_col9 = 0.0f;
    float invert_elev = 0.0f;
    float flow = 0.0f;
    float tailwater = 0.0f;  // -99999.0 for an outfall culvert
    bool outfall = false;
};

// Fields in the order the hot-start file writes them.
struct gate_type {
    int from_reach = 0;
    int to_reach = 0;
    int direction = 0;
    int gate_spare = 0;
    int unit = 0;  // boundary file of an outfall gate
    Fixed1<int, 3> bc_ymd1;
    Fixed1<int, 3> bc_ymd2;
    float gate_width = 0.0f;
    float sill_elev = 0.0f;
    float open_rate = 0.0f;   // per second
    float close_rate = 0.0f;  // per second
    float max_opening = 0.0f;
    Fixed1<float, 12> open_above;
    Fixed1<float, 12> open_tail_below;
    Fixed1<float, 12> close_below;
    float opening = 0.0f;
    float flow = 0.0f;
    float bc_value1 = 0.0f;
    float bc_value2 = 0.0f;
    float tailwater = 0.0f;
    bool has_bc_file = false;
    std::string file_name;  // 120 characters
};

}  // namespace tavo
