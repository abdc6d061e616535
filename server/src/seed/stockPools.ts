/**
 * Word lists of the stock catalogue: what a field-services business keeps on
 * its shelves. Each product comes in sizes and grades; the catalogue is drawn
 * from their combinations.
 */
import type { ITEM_CATEGORIES } from "../records/schema";

export interface StockProduct {
  /** Middle part of the SKU. */
  code: string;
  name: string;
  unit: string;
  /** Price of the smallest size at the plain grade, in dollars. */
  price: number;
  /** Sizes with their SKU suffix; a bigger size costs more. */
  sizes: readonly (readonly [label: string, code: string])[];
}

export interface StockCategory {
  category: (typeof ITEM_CATEGORIES)[number];
  /** First part of the SKU. */
  code: string;
  products: readonly StockProduct[];
}

const PIPE = [
  ["1/2 in.", "050"],
  ["3/4 in.", "075"],
  ["1 in.", "100"],
  ["1-1/4 in.", "125"],
  ["1-1/2 in.", "150"],
  ["2 in.", "200"],
] as const;
const WIRE = [
  ["14 AWG", "14"],
  ["12 AWG", "12"],
  ["10 AWG", "10"],
  ["8 AWG", "08"],
] as const;
const AMPS = [
  ["15 A", "15"],
  ["20 A", "20"],
  ["30 A", "30"],
  ["50 A", "50"],
] as const;
const TONS = [
  ["1.5 ton", "15"],
  ["2 ton", "20"],
  ["3 ton", "30"],
  ["4 ton", "40"],
  ["5 ton", "50"],
] as const;
const FILTER = [
  ["16x20x1", "1620"],
  ["16x25x1", "1625"],
  ["20x20x1", "2020"],
  ["20x25x1", "2025"],
  ["20x25x4", "2054"],
] as const;
const SCREW = [
  ["#8 x 1 in.", "0810"],
  ["#8 x 1-5/8 in.", "0816"],
  ["#10 x 2 in.", "1020"],
  ["#10 x 3 in.", "1030"],
  ["1/4 x 3-1/2 in.", "2535"],
] as const;
const BAG = [
  ["25 lb", "25"],
  ["40 lb", "40"],
  ["50 lb", "50"],
] as const;
const CLOTHES = [
  ["S", "S"],
  ["M", "M"],
  ["L", "L"],
  ["XL", "XL"],
] as const;
const LENGTH = [
  ["6 ft", "06"],
  ["8 ft", "08"],
  ["10 ft", "10"],
  ["12 ft", "12"],
  ["16 ft", "16"],
] as const;
const ONE = [["", ""]] as const;

export const STOCK_CATEGORIES: readonly StockCategory[] = [
  {
    category: "hvac",
    code: "HV",
    products: [
      { code: "FLT", name: "Pleated air filter", unit: "case", price: 42, sizes: FILTER },
      { code: "CND", name: "Condensing unit", unit: "each", price: 1890, sizes: TONS },
      { code: "COIL", name: "Evaporator coil", unit: "each", price: 640, sizes: TONS },
      { code: "CAP", name: "Run capacitor", unit: "each", price: 18.5, sizes: AMPS },
      { code: "CNT", name: "Contactor", unit: "each", price: 22, sizes: AMPS },
      { code: "DCT", name: "Flex duct", unit: "roll", price: 36, sizes: LENGTH },
      { code: "REG", name: "Supply register", unit: "each", price: 9.75, sizes: FILTER },
      { code: "LSET", name: "Line set", unit: "each", price: 118, sizes: LENGTH },
      { code: "THRM", name: "Programmable thermostat", unit: "each", price: 139, sizes: ONE },
      { code: "PAD", name: "Condenser pad", unit: "each", price: 48, sizes: TONS },
    ],
  },
  {
    category: "plumbing",
    code: "PL",
    products: [
      { code: "BV", name: "Brass ball valve", unit: "each", price: 14.5, sizes: PIPE },
      { code: "GV", name: "Gate valve", unit: "each", price: 19.9, sizes: PIPE },
      { code: "EL90", name: "Copper elbow 90°", unit: "bag", price: 11.25, sizes: PIPE },
      { code: "TEE", name: "Copper tee", unit: "bag", price: 13.4, sizes: PIPE },
      { code: "PEX", name: "PEX tubing (100 ft)", unit: "coil", price: 34, sizes: PIPE },
      { code: "PVC", name: "PVC pipe schedule 40", unit: "stick", price: 6.8, sizes: PIPE },
      { code: "CPL", name: "Compression coupling", unit: "each", price: 7.2, sizes: PIPE },
      { code: "HNG", name: "Pipe hanger", unit: "bag", price: 8.9, sizes: PIPE },
      { code: "WH", name: "Water heater", unit: "each", price: 689, sizes: BAG },
      { code: "PRV", name: "Pressure reducing valve", unit: "each", price: 76, sizes: PIPE },
    ],
  },
  {
    category: "electrical",
    code: "EL",
    products: [
      { code: "THHN", name: "THHN wire (500 ft)", unit: "spool", price: 64, sizes: WIRE },
      { code: "NM", name: "NM-B cable (250 ft)", unit: "roll", price: 89, sizes: WIRE },
      { code: "BRK", name: "Circuit breaker", unit: "each", price: 12.6, sizes: AMPS },
      { code: "GFCI", name: "GFCI outlet", unit: "each", price: 24.9, sizes: AMPS },
      { code: "DISC", name: "Fused disconnect", unit: "each", price: 58, sizes: AMPS },
      { code: "LED", name: "LED troffer", unit: "each", price: 72, sizes: FILTER },
      { code: "BOX", name: "Junction box", unit: "each", price: 4.3, sizes: PIPE },
      { code: "EMT", name: "EMT conduit", unit: "stick", price: 9.4, sizes: PIPE },
      { code: "WN", name: "Wire nuts", unit: "bag", price: 6.5, sizes: WIRE },
      { code: "TMR", name: "Time switch", unit: "each", price: 46, sizes: AMPS },
    ],
  },
  {
    category: "roofing",
    code: "RF",
    products: [
      { code: "SHG", name: "Architectural shingles", unit: "bundle", price: 38.5, sizes: ONE },
      { code: "UDL", name: "Synthetic underlayment", unit: "roll", price: 96, sizes: LENGTH },
      { code: "FLS", name: "Step flashing", unit: "bundle", price: 27, sizes: LENGTH },
      { code: "DRP", name: "Drip edge", unit: "stick", price: 8.75, sizes: LENGTH },
      { code: "NL", name: "Coil roofing nails", unit: "box", price: 44, sizes: SCREW },
      { code: "VNT", name: "Ridge vent", unit: "stick", price: 15.5, sizes: LENGTH },
      { code: "SLT", name: "Roof sealant", unit: "tube", price: 7.9, sizes: BAG },
      { code: "GTR", name: "Aluminium gutter", unit: "stick", price: 21, sizes: LENGTH },
    ],
  },
  {
    category: "landscaping",
    code: "LN",
    products: [
      { code: "MLC", name: "Hardwood mulch", unit: "bag", price: 4.6, sizes: BAG },
      { code: "SOD", name: "Bermuda sod", unit: "pallet", price: 290, sizes: ONE },
      { code: "SEED", name: "Fescue seed", unit: "bag", price: 52, sizes: BAG },
      { code: "FRT", name: "Lawn fertiliser", unit: "bag", price: 31, sizes: BAG },
      { code: "EDG", name: "Steel edging", unit: "stick", price: 16.4, sizes: LENGTH },
      { code: "HOS", name: "Commercial hose", unit: "each", price: 39, sizes: LENGTH },
      { code: "DRN", name: "Drip line", unit: "roll", price: 28, sizes: PIPE },
      { code: "SPK", name: "Rotor sprinkler head", unit: "each", price: 13.2, sizes: PIPE },
    ],
  },
  {
    category: "safety",
    code: "SF",
    products: [
      { code: "GLV", name: "Cut-resistant gloves", unit: "pair", price: 9.5, sizes: CLOTHES },
      { code: "VST", name: "Hi-vis vest", unit: "each", price: 12, sizes: CLOTHES },
      { code: "HRN", name: "Fall-arrest harness", unit: "each", price: 129, sizes: CLOTHES },
      { code: "GOG", name: "Safety goggles", unit: "each", price: 8.4, sizes: CLOTHES },
      { code: "RSP", name: "N95 respirators", unit: "box", price: 24, sizes: CLOTHES },
      { code: "CON", name: "Traffic cone", unit: "each", price: 17.5, sizes: ONE },
      { code: "FAK", name: "First-aid kit", unit: "each", price: 46, sizes: ONE },
    ],
  },
  {
    category: "fasteners",
    code: "FS",
    products: [
      { code: "WS", name: "Wood screws", unit: "box", price: 8.2, sizes: SCREW },
      { code: "SDS", name: "Self-drilling screws", unit: "box", price: 11.6, sizes: SCREW },
      { code: "ANC", name: "Wedge anchors", unit: "box", price: 23, sizes: SCREW },
      { code: "TGL", name: "Toggle bolts", unit: "box", price: 14.8, sizes: SCREW },
      { code: "LAG", name: "Lag bolts", unit: "box", price: 19.4, sizes: SCREW },
      { code: "CTS", name: "Cable ties", unit: "bag", price: 5.9, sizes: WIRE },
      { code: "STR", name: "Pipe strap", unit: "bag", price: 6.3, sizes: PIPE },
    ],
  },
  {
    category: "tools",
    code: "TL",
    products: [
      { code: "BIT", name: "Drill bit set", unit: "set", price: 34, sizes: SCREW },
      { code: "BLD", name: "Reciprocating saw blades", unit: "pack", price: 21, sizes: LENGTH },
      { code: "TAP", name: "Tape measure", unit: "each", price: 14, sizes: LENGTH },
      { code: "LVL", name: "Box level", unit: "each", price: 29, sizes: LENGTH },
      { code: "CUT", name: "Tubing cutter", unit: "each", price: 18.9, sizes: PIPE },
      { code: "STP", name: "Wire stripper", unit: "each", price: 22.5, sizes: WIRE },
      { code: "LDR", name: "Fibreglass ladder", unit: "each", price: 189, sizes: LENGTH },
    ],
  },
];

/**
 * Grades every product comes in, with their SKU suffix and price factor;
 * packs and cases are sold by their own unit.
 */
export const STOCK_GRADES: readonly {
  label: string;
  code: string;
  factor: number;
  unit?: string;
}[] = [
  { label: "", code: "", factor: 1 },
  { label: "pro grade", code: "P", factor: 1.35 },
  { label: "contractor pack", code: "C", factor: 4.6, unit: "pack of 5" },
  { label: "economy", code: "E", factor: 0.8 },
  { label: "bulk", code: "B", factor: 9.2, unit: "case of 10" },
];

/** Where the organisation keeps its stock: one warehouse per town named here. */
export const WAREHOUSE_TOWNS: readonly string[] = [
  "Nashville",
  "Franklin",
  "Murfreesboro",
  "Gallatin",
  "Lebanon",
  "Columbia",
];
