/**
 * Word lists the demo data set is drawn from: a field-services business in
 * Middle Tennessee. All names, domains and phone numbers are invented
 * (domains end in .example, numbers sit in the 555-01xx range).
 */

export interface RegionPool {
  title: string;
  code: string;
  cities: readonly CityPool[];
}

export interface CityPool {
  name: string;
  code: string;
  areaCode: string;
  lat: number;
  lng: number;
  postalCodes: readonly string[];
}

export const REGIONS: readonly RegionPool[] = [
  {
    title: "Nashville Metro",
    code: "NM",
    cities: [
      {
        name: "Nashville",
        code: "NSH",
        areaCode: "615",
        lat: 36.1627,
        lng: -86.7816,
        postalCodes: ["37203", "37204", "37206", "37208", "37209", "37210"],
      },
      {
        name: "Brentwood",
        code: "BRW",
        areaCode: "615",
        lat: 36.0331,
        lng: -86.7828,
        postalCodes: ["37027"],
      },
      {
        name: "Hendersonville",
        code: "HND",
        areaCode: "615",
        lat: 36.3048,
        lng: -86.62,
        postalCodes: ["37075"],
      },
      {
        name: "Mount Juliet",
        code: "MTJ",
        areaCode: "615",
        lat: 36.2001,
        lng: -86.5186,
        postalCodes: ["37122"],
      },
    ],
  },
  {
    title: "Williamson & Maury",
    code: "WM",
    cities: [
      {
        name: "Franklin",
        code: "FRK",
        areaCode: "615",
        lat: 35.9251,
        lng: -86.8689,
        postalCodes: ["37064", "37067", "37069"],
      },
      {
        name: "Spring Hill",
        code: "SPH",
        areaCode: "931",
        lat: 35.7512,
        lng: -86.93,
        postalCodes: ["37174"],
      },
      {
        name: "Columbia",
        code: "COL",
        areaCode: "931",
        lat: 35.6151,
        lng: -87.0353,
        postalCodes: ["38401"],
      },
      {
        name: "Thompson's Station",
        code: "THS",
        areaCode: "615",
        lat: 35.8098,
        lng: -86.9094,
        postalCodes: ["37179"],
      },
    ],
  },
  {
    title: "Rutherford & East",
    code: "RE",
    cities: [
      {
        name: "Murfreesboro",
        code: "MBO",
        areaCode: "615",
        lat: 35.8456,
        lng: -86.3903,
        postalCodes: ["37127", "37128", "37129", "37130"],
      },
      {
        name: "Smyrna",
        code: "SMY",
        areaCode: "615",
        lat: 35.9828,
        lng: -86.5186,
        postalCodes: ["37167"],
      },
      {
        name: "Lebanon",
        code: "LEB",
        areaCode: "615",
        lat: 36.2081,
        lng: -86.2911,
        postalCodes: ["37087", "37090"],
      },
      {
        name: "Gallatin",
        code: "GLT",
        areaCode: "615",
        lat: 36.3884,
        lng: -86.4467,
        postalCodes: ["37066"],
      },
    ],
  },
];

export const COMPANIES: readonly { name: string; industry: string }[] = [
  { name: "Harpeth Valley Supply", industry: "Wholesale" },
  { name: "Cumberland Freight Co.", industry: "Logistics" },
  { name: "Stones River Dental", industry: "Healthcare" },
  { name: "Natchez Trace Builders", industry: "Construction" },
  { name: "Mill Creek Catering", industry: "Hospitality" },
  { name: "Duck River Outfitters", industry: "Retail" },
  { name: "Bellevue Print Works", industry: "Printing" },
  { name: "Maury Farm Equipment", industry: "Agriculture" },
  { name: "Riverbend Veterinary Clinic", industry: "Healthcare" },
  { name: "Highland Rim Roofing", industry: "Construction" },
  { name: "Red Oak Property Management", industry: "Real Estate" },
  { name: "Percy Lake Marina", industry: "Recreation" },
  { name: "Cool Springs Pediatrics", industry: "Healthcare" },
  { name: "Westhaven Landscaping", industry: "Landscaping" },
  { name: "Fairview Auto Glass", industry: "Automotive" },
  { name: "Brentwood Hills Legal Group", industry: "Legal" },
  { name: "Old Hickory Brewing", industry: "Food & Beverage" },
  { name: "Sumner County Plumbing", industry: "Trades" },
  { name: "Leiper's Fork Gallery", industry: "Arts" },
  { name: "Thompson Station Feed & Seed", industry: "Agriculture" },
  { name: "Lebanon Tire & Service", industry: "Automotive" },
  { name: "Smyrna Air Services", industry: "Aviation" },
  { name: "Gallatin Hardware", industry: "Retail" },
  { name: "Music Row Audio Rentals", industry: "Entertainment" },
];

export const FIRST_NAMES: readonly string[] = [
  "Olivia",
  "Liam",
  "Emma",
  "Noah",
  "Ava",
  "Elijah",
  "Sophia",
  "James",
  "Isabella",
  "Lucas",
  "Mia",
  "Mason",
  "Harper",
  "Ethan",
  "Evelyn",
  "Logan",
  "Abigail",
  "Caleb",
  "Ella",
  "Wyatt",
  "Grace",
  "Owen",
  "Chloe",
  "Carter",
  "Lily",
  "Hudson",
  "Nora",
  "Levi",
  "Hannah",
  "Eli",
  "Addison",
  "Jackson",
  "Savannah",
  "Maya",
  "Andre",
  "Priya",
  "Marcus",
  "Rosa",
  "Tyrone",
  "Mei",
];

export const LAST_NAMES: readonly string[] = [
  "Anderson",
  "Bennett",
  "Campbell",
  "Dawson",
  "Ellis",
  "Fletcher",
  "Garrison",
  "Hale",
  "Ingram",
  "Jennings",
  "Keller",
  "Lawson",
  "Monroe",
  "Nash",
  "Owens",
  "Parker",
  "Quinn",
  "Reynolds",
  "Sutton",
  "Tate",
  "Underwood",
  "Vance",
  "Whitaker",
  "Young",
  "Bishop",
  "Crawford",
  "Dunn",
  "Foster",
  "Gibbs",
  "Hayes",
  "Okafor",
  "Patel",
  "Nguyen",
  "Ramirez",
  "Kim",
  "Castillo",
];

export const CONTACT_TITLES: readonly string[] = [
  "Owner",
  "Office Manager",
  "Operations Manager",
  "Facilities Manager",
  "Purchasing Agent",
  "General Manager",
  "Controller",
  "Project Manager",
  "Site Supervisor",
  "Executive Assistant",
];

export const STAFF_POSITIONS: Readonly<Record<"admin" | "manager" | "staff", readonly string[]>> = {
  admin: ["Operations Director", "Systems Administrator"],
  manager: ["Dispatch Manager", "Account Manager", "Service Manager"],
  staff: ["Field Technician", "Service Coordinator", "Installer", "Warehouse Lead", "Estimator"],
};

export const STREET_NAMES: readonly string[] = [
  "Main St",
  "Church St",
  "Franklin Rd",
  "Murfreesboro Pike",
  "Hillsboro Rd",
  "Columbia Ave",
  "Lebanon Pike",
  "Nolensville Pike",
  "Charlotte Ave",
  "Gallatin Pike",
  "Old Hickory Blvd",
  "Mallory Ln",
  "Carothers Pkwy",
  "Cool Springs Blvd",
  "Broad St",
  "Memorial Blvd",
  "Sam Ridley Pkwy",
  "Lowry St",
  "Maple St",
  "Commerce Way",
  "Industrial Dr",
  "Saundersville Rd",
];

export const LOCATION_KINDS: readonly string[] = [
  "Warehouse",
  "Branch",
  "Job Site",
  "Storefront",
  "Yard",
];

export interface ProductPool {
  sku: string;
  description: string;
  unitPrice: number;
  unit: string;
}

export const PRODUCTS: readonly ProductPool[] = [
  { sku: "SVC-INSP", description: "Site inspection", unitPrice: 145, unit: "visit" },
  { sku: "SVC-LAB1", description: "Technician labour", unitPrice: 85, unit: "hour" },
  { sku: "SVC-LAB2", description: "Senior technician labour", unitPrice: 115, unit: "hour" },
  { sku: "SVC-EMRG", description: "Emergency call-out", unitPrice: 225, unit: "visit" },
  {
    sku: "HVAC-FLT20",
    description: "HVAC filter 20x25x1 (case of 12)",
    unitPrice: 64.5,
    unit: "case",
  },
  { sku: "HVAC-THRM", description: "Programmable thermostat", unitPrice: 139, unit: "each" },
  { sku: "PLB-VALV", description: "Ball valve 3/4 in.", unitPrice: 18.75, unit: "each" },
  { sku: "PLB-WH50", description: "Water heater 50 gal", unitPrice: 899, unit: "each" },
  { sku: "ELC-LED4", description: "LED troffer 2x4", unitPrice: 72, unit: "each" },
  { sku: "ELC-GFCI", description: "GFCI outlet", unitPrice: 24.9, unit: "each" },
  { sku: "RF-SHNG", description: "Architectural shingles", unitPrice: 38.5, unit: "bundle" },
  { sku: "RF-UNDL", description: "Synthetic underlayment roll", unitPrice: 96, unit: "roll" },
  { sku: "LND-MULCH", description: "Hardwood mulch", unitPrice: 42, unit: "cu yd" },
  { sku: "LND-SOD", description: "Bermuda sod", unitPrice: 0.65, unit: "sq ft" },
  { sku: "MNT-PLAN", description: "Quarterly maintenance plan", unitPrice: 480, unit: "plan" },
  { sku: "DEL-LOCAL", description: "Local delivery", unitPrice: 55, unit: "trip" },
];
