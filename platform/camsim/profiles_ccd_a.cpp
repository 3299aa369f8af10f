// Simulated CCD cameras on the CCcd base (family labels CcdA01-CcdA42), as they show on
// the wire: USB 2, frames on bulk endpoint 0x82; no chip id and no version word to read;
// request 0x10 answers the front end's form (1: the packed front end, on the boards that
// have both forms; 0 elsewhere); front-end registers by request 0x08 in either form, FPGA
// registers by the plain request 0x0D. The legacy step 3 (request 0x01) starts the frames,
// the close (0x88) stops them. Boards with FPGA timing read out only while FPGA register 8
// holds a run value (0 while the timing is loaded). Boards with frame release hold their
// frames while the FPGA trigger register (10; 13 on 814D) holds 0, run while it holds
// 0xFFFF and let N frames go for N. On the deep boards FPGA register 12 = 1 makes every
// sample two bytes. Frames carry the picture and nothing after it:
//   - width x height, row after row, on most boards;
//   - the interlaced boards send their fields one after another in one run, the second
//     field (rows 1, 3, ...) first; 8516 three fields from the third (rows 2, 5, ...);
//   - 8311, 8500 and 8510 send each field as a run of its own, after 41, 26 or 22 lines
//     without picture, the first field from row 0 (8510: rows 1, 4, ...); the second
//     field's run is one byte longer, 8510's third two bytes longer; 8500 reads 2560
//     rows, the 640 below its 1920-row picture dark;
//   - in the 816-wide readout (9520 and 8520 when front-end register 0x90 holds 5; 8527
//     and 8526 when FPGA register 4, the lines before the active ones, holds 191) the
//     boards read 2625 lines of 816 pixels, every third from line 271 carrying one of the
//     680 rows of the small picture.
#include <iterator>

#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr uint32_t kRunRegister = 8;           // FPGA: the readout's run value
constexpr uint32_t kSampleDepthRegister = 12;  // FPGA: 1 two bytes per sample
constexpr uint32_t kReleaseRegister = 10;      // FPGA: frames held, running or counted
constexpr uint32_t kReleaseRegister814D = 13;

// What sets a board apart from the plain one.
struct CcdBoard {
  uint8_t afe_form = 0;              // request 0x10's answer
  bool fpga_timing = false;          // FPGA register 8 runs the readout
  uint32_t release = kNoRegister;    // the FPGA register that releases frames
  bool deep = false;                 // FPGA register 12 selects two-byte samples
  uint8_t deep_bits = 12;            // their significant bits: the records' RAW12 or GMCY12
  FieldReadout fields{};
  LineSkipReadout line_skip{};
};

constexpr ModelFacts CcdCamera(ModelFacts f, uint32_t fps, const CcdBoard& board) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;  // no events: the frames own pipe 2
  f.base = SensorBase::kCcd;
  f.chip_source = ChipIdSource::kNone;
  f.version_register = kNoRegister;
  f.firmware = board.afe_form;
  f.period_ms = 1000 / fps;
  f.stream = {.space = Space::kFpga,
              .enable = kNoRegister,
              .gate = board.release,
              .gate_counts = board.release != kNoRegister,
              .run = board.fpga_timing ? kRunRegister : kNoRegister};
  f.window_registers = {.space = Space::kFpga,
                        .width = kNoRegister,
                        .height = kNoRegister,
                        .depth = board.deep ? kSampleDepthRegister : kNoRegister,
                        .depth_bits = board.deep_bits,
                        .depth_alone = true};
  f.fields = board.fields;
  f.line_skip = board.line_skip;
  return f;
}

// The 816-wide readout, selected by `value` in (`space`, `reg`).
constexpr LineSkipReadout EveryThirdLine(Space space, uint32_t reg, uint32_t value) {
  return {.mode_space = space,
          .mode_register = reg,
          .mode_value = value,
          .width = 816,
          .height = 680,
          .lines = 2625,
          .first_line = 271,
          .line_step = 3};
}

constexpr FieldReadout kSecondFieldFirst{.fields = 2, .first = 1};
// Fields sent as runs of their own, each later one a byte longer.
constexpr FieldReadout FieldRuns(uint32_t fields, uint32_t first, uint32_t lead_lines, uint32_t rows = 0) {
  return {.fields = fields, .first = first, .lead_lines = lead_lines, .rows = rows, .separate_runs = true,
          .run_growth = 1};
}

constexpr CcdBoard kFrontEndOnly{};
constexpr CcdBoard kBothFrontEndForms{.afe_form = 1};
constexpr CcdBoard kFpgaTimed{.fpga_timing = true};
constexpr CcdBoard kReleasing{.fpga_timing = true, .release = kReleaseRegister};
constexpr CcdBoard kReleasingDeep{.fpga_timing = true, .release = kReleaseRegister, .deep = true};
constexpr CcdBoard kInterlaced{.fpga_timing = true, .fields = kSecondFieldFirst};
constexpr CcdBoard kInterlacedReleasing{
    .fpga_timing = true, .release = kReleaseRegister, .fields = kSecondFieldFirst};
constexpr CcdBoard kSmallReadoutByFrontEnd{.afe_form = 1, .line_skip = EveryThirdLine(Space::kAfe, 0x90, 5)};
constexpr CcdBoard kSmallReadoutByFpga{.fpga_timing = true, .line_skip = EveryThirdLine(Space::kFpga, 4, 191)};

// In the order of the family labels, CcdA01 first.
constexpr ModelFacts kRows[] = {
    // CcdA01-CcdA04
    CcdCamera({.key = "M8306", .pid = 0x8306, .width = 640, .height = 480}, 15, kFpgaTimed),
    CcdCamera({.key = "M8307", .pid = 0x8307, .width = 640, .height = 480}, 15, kReleasing),
    CcdCamera({.key = "M8309", .pid = 0x8309, .width = 640, .height = 480}, 15, kReleasingDeep),
    CcdCamera({.key = "M830A", .pid = 0x830A, .width = 640, .height = 480}, 15, kReleasingDeep),
    // CcdA05-CcdA10
    CcdCamera({.key = "M804D", .pid = 0x804D, .width = 748, .height = 578}, 25, kInterlacedReleasing),
    CcdCamera({.key = "M804C", .pid = 0x804C, .width = 748, .height = 578}, 25, kInterlacedReleasing),
    CcdCamera({.key = "M804B", .pid = 0x804B, .width = 748, .height = 576}, 25, kInterlacedReleasing),
    CcdCamera({.key = "M804A", .pid = 0x804A, .width = 748, .height = 576}, 25, kInterlacedReleasing),
    CcdCamera({.key = "M805A", .pid = 0x805A, .width = 748, .height = 576}, 25,
              {.fpga_timing = true, .release = kReleaseRegister, .deep = true, .fields = kSecondFieldFirst}),
    CcdCamera({.key = "M814D", .pid = 0x814D, .width = 1360, .height = 1024}, 15,
              {.fpga_timing = true, .release = kReleaseRegister814D, .deep = true}),
    // CcdA11-CcdA15
    CcdCamera({.key = "M8031", .pid = 0x8031, .width = 640, .height = 480}, 90, kFrontEndOnly),
    CcdCamera({.key = "M8045", .pid = 0x8045, .width = 748, .height = 578}, 25, kInterlaced),
    CcdCamera({.key = "M8047", .pid = 0x8047, .width = 748, .height = 578}, 25, kInterlaced),
    CcdCamera({.key = "M8044", .pid = 0x8044, .width = 748, .height = 578}, 25, kInterlaced),
    CcdCamera({.key = "M8046", .pid = 0x8046, .width = 748, .height = 576}, 25, kInterlaced),
    // CcdA16-CcdA23; CcdA16 never asks for its front end's form: its board has the older one.
    CcdCamera({.key = "M8142", .pid = 0x8142, .width = 1360, .height = 1024}, 15, kFrontEndOnly),
    CcdCamera({.key = "M814F", .pid = 0x814F, .width = 1360, .height = 1024}, 15, kFpgaTimed),
    CcdCamera({.key = "M8141", .pid = 0x8141, .width = 1360, .height = 1024}, 15, kBothFrontEndForms),
    CcdCamera({.key = "M814E", .pid = 0x814E, .width = 1360, .height = 1024}, 15, kFpgaTimed),
    CcdCamera({.key = "M9142", .pid = 0x9142, .width = 1360, .height = 1024}, 15, kFrontEndOnly),
    CcdCamera({.key = "M9143", .pid = 0x9143, .width = 1360, .height = 1024}, 12, kBothFrontEndForms),
    CcdCamera({.key = "M9141", .pid = 0x9141, .width = 1360, .height = 1024}, 15, kFrontEndOnly),
    CcdCamera({.key = "M9146", .pid = 0x9146, .width = 1360, .height = 1024}, 12, kFrontEndOnly),
    // CcdA24-CcdA33
    CcdCamera({.key = "M9520", .pid = 0x9520, .width = 2448, .height = 2040}, 4, kSmallReadoutByFrontEnd),
    CcdCamera({.key = "M8080", .pid = 0x8080, .width = 1024, .height = 768}, 16, kFrontEndOnly),
    CcdCamera({.key = "M7140", .pid = 0x7140, .width = 1360, .height = 1024}, 12, kFrontEndOnly),
    CcdCamera({.key = "M7141", .pid = 0x7141, .width = 1360, .height = 1024}, 12, kBothFrontEndForms),
    CcdCamera({.key = "M8149", .pid = 0x8149, .width = 1360, .height = 1024}, 12, kFpgaTimed),
    CcdCamera({.key = "M8140", .pid = 0x8140, .width = 1360, .height = 1024}, 12, kFrontEndOnly),
    CcdCamera({.key = "M8146", .pid = 0x8146, .width = 1360, .height = 1024}, 12, kBothFrontEndForms),
    CcdCamera({.key = "M8148", .pid = 0x8148, .width = 1360, .height = 1024}, 12, kFpgaTimed),
    CcdCamera({.key = "M8200", .pid = 0x8200, .width = 1600, .height = 1200}, 10, kBothFrontEndForms),
    CcdCamera({.key = "M8206", .pid = 0x8206, .width = 1600, .height = 1200}, 10, kFpgaTimed),
    // CcdA34-CcdA42
    CcdCamera({.key = "M8311", .pid = 0x8311, .width = 2048, .height = 1536}, 6,
              {.afe_form = 1, .fields = FieldRuns(2, 0, 41)}),
    CcdCamera({.key = "M8316", .pid = 0x8316, .width = 2048, .height = 1536}, 6, kInterlaced),
    CcdCamera({.key = "M8500", .pid = 0x8500, .width = 2560, .height = 1920}, 5,
              {.afe_form = 1, .fields = FieldRuns(2, 0, 26, 2560)}),
    CcdCamera({.key = "M8506", .pid = 0x8506, .width = 2560, .height = 1920}, 5, kInterlaced),
    CcdCamera({.key = "M8510", .pid = 0x8510, .width = 2592, .height = 1944}, 4,
              {.afe_form = 1, .fields = FieldRuns(3, 1, 22)}),
    CcdCamera({.key = "M8516", .pid = 0x8516, .width = 2592, .height = 1944}, 5,
              {.fpga_timing = true, .fields = {.fields = 3, .first = 2}}),
    CcdCamera({.key = "M8527", .pid = 0x8527, .width = 2448, .height = 2040}, 4, kSmallReadoutByFpga),
    CcdCamera({.key = "M8520", .pid = 0x8520, .width = 2448, .height = 2040}, 4, kSmallReadoutByFrontEnd),
    CcdCamera({.key = "M8526", .pid = 0x8526, .width = 2448, .height = 2040}, 4, kSmallReadoutByFpga),
};
static_assert(std::size(kRows) == 42, "one row per CcdA family label");

}  // namespace

CAMSIM_FACTS_FOLDER(CcdA, kRows)

}  // namespace camsim
