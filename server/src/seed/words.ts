/**
 * More word lists of the demo data set: the parts company names are made of
 * beyond the hand-named ones, and the sentences record notes are drawn from.
 * All invented.
 */
import type { Random } from "./random";

/** First words of company names: local places and family names. */
export const COMPANY_PLACES: readonly string[] = [
  "Harpeth",
  "Cumberland",
  "Stones River",
  "Natchez",
  "Mill Creek",
  "Duck River",
  "Bellevue",
  "Maury",
  "Riverbend",
  "Highland Rim",
  "Red Oak",
  "Percy Priest",
  "Cool Springs",
  "Westhaven",
  "Fairview",
  "Brentwood",
  "Old Hickory",
  "Sumner",
  "Leiper's Fork",
  "Thompson",
  "Lebanon",
  "Smyrna",
  "Gallatin",
  "Music City",
  "Belle Meade",
  "Hermitage",
  "Antioch",
  "Madison",
  "Goodlettsville",
  "Whites Creek",
  "Pegram",
  "Kingston Springs",
  "Nolensville",
  "Arrington",
  "College Grove",
  "Triune",
  "Eagleville",
  "Rockvale",
  "Christiana",
  "Lascassas",
  "Walter Hill",
  "Watertown",
  "Gladeville",
  "Greenbrier",
  "Springfield",
  "Portland",
  "White House",
  "Cross Plains",
  "Ashland City",
  "Dickson",
  "Burns",
  "Charlotte",
  "Centerville",
  "Lewisburg",
  "Shelbyville",
  "Tullahoma",
  "Manchester",
  "McMinnville",
  "Woodbury",
  "Carthage",
  "Hartsville",
  "Lafayette",
  "Bennett",
  "Castillo",
  "Fletcher",
  "Garrison",
  "Okafor",
  "Whitaker",
  "Hale & Sons",
  "Tate",
];

/** Second parts of company names, with the industry they stand for. */
export const COMPANY_TRADES: readonly { words: string; industry: string }[] = [
  { words: "Mechanical", industry: "Trades" },
  { words: "Heating & Air", industry: "Trades" },
  { words: "Plumbing Co.", industry: "Trades" },
  { words: "Electric", industry: "Trades" },
  { words: "Roofing", industry: "Construction" },
  { words: "Builders", industry: "Construction" },
  { words: "Dental Group", industry: "Healthcare" },
  { words: "Family Medicine", industry: "Healthcare" },
  { words: "Animal Hospital", industry: "Healthcare" },
  { words: "Pharmacy", industry: "Healthcare" },
  { words: "Landscaping", industry: "Landscaping" },
  { words: "Lawn & Garden", industry: "Landscaping" },
  { words: "Catering", industry: "Hospitality" },
  { words: "Inn & Suites", industry: "Hospitality" },
  { words: "Grill", industry: "Food & Beverage" },
  { words: "Bakery", industry: "Food & Beverage" },
  { words: "Brewing", industry: "Food & Beverage" },
  { words: "Auto Care", industry: "Automotive" },
  { words: "Collision Center", industry: "Automotive" },
  { words: "Tire & Service", industry: "Automotive" },
  { words: "Hardware", industry: "Retail" },
  { words: "Outfitters", industry: "Retail" },
  { words: "Feed & Seed", industry: "Agriculture" },
  { words: "Farm Supply", industry: "Agriculture" },
  { words: "Freight", industry: "Logistics" },
  { words: "Self Storage", industry: "Real Estate" },
  { words: "Property Management", industry: "Real Estate" },
  { words: "Apartments", industry: "Real Estate" },
  { words: "Legal Group", industry: "Legal" },
  { words: "Accounting", industry: "Finance" },
  { words: "Credit Union", industry: "Finance" },
  { words: "Print Works", industry: "Printing" },
  { words: "Academy", industry: "Education" },
  { words: "Montessori School", industry: "Education" },
  { words: "Fitness", industry: "Recreation" },
  { words: "Marina", industry: "Recreation" },
  { words: "Church", industry: "Nonprofit" },
  { words: "Community Center", industry: "Nonprofit" },
  { words: "Machine Shop", industry: "Manufacturing" },
  { words: "Cabinetry", industry: "Manufacturing" },
];

const PARTS = {
  equipment: [
    "rooftop unit",
    "boiler",
    "water heater",
    "walk-in cooler",
    "ice machine",
    "backflow preventer",
    "grease trap",
    "sump pump",
    "electrical panel",
    "generator",
    "heat pump",
    "exhaust fan",
    "irrigation controller",
    "gas line",
    "thermostat",
  ],
  access: [
    "the side door by the loading dock",
    "the back gate off the alley",
    "the front desk",
    "the service entrance on the north side",
    "the maintenance office downstairs",
  ],
  time: ["before 8 am", "after 2 pm", "between 10 and noon", "on weekday mornings", "after close"],
  day: ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday"],
  person: [
    "the owner",
    "the office manager",
    "the facilities lead",
    "the site supervisor",
    "the night manager",
  ],
  pay: ["net 30", "net 15", "card on file", "a purchase order", "check on completion"],
};

const TEMPLATES: readonly string[] = [
  "Gate code changes monthly; ask {person} for the current one.",
  "Park by {access} and check in at the front desk.",
  "Prefers visits {time}.",
  "The {equipment} was replaced last spring and is still under warranty.",
  "The {equipment} keeps tripping the breaker during hot afternoons.",
  "Call {person} thirty minutes before arriving.",
  "Invoices go to {person}; terms are {pay}.",
  "Billing by {pay} only, no exceptions.",
  "Dog on site, friendly but loud; enter through {access}.",
  "Closed on {day}s; schedule work for another day.",
  "Asked for a quote on a second {equipment} for the new wing.",
  "Annual inspection of the {equipment} is due in the fall.",
  "Past due balance cleared in full; back on {pay} terms.",
  "Noise complaints from neighbours, so no work {time}.",
  "Keys are kept with {person}.",
  "Wants photos of the {equipment} before and after each visit.",
  "Tenant improvements planned next quarter, expect more work.",
  "The {equipment} is original to the building and parts are hard to find.",
  "Technicians must sign the visitor log at {access}.",
  "Ask for {person} by name; the front desk changes often.",
  "Filters on the {equipment} were overdue at the last visit.",
  "Customer reported a burning smell near the {equipment}.",
  "Quoted a maintenance plan covering the {equipment}; waiting on approval.",
  "The {equipment} sits in a tight crawl space, bring the short ladder.",
  "Leak found under the {equipment}, temporary patch in place.",
  "Replacement {equipment} on back order, supplier says two weeks.",
  "Permit required before touching the {equipment}.",
  "Insurance adjuster wants a written report on the {equipment}.",
];

/**
 * The sentences notes are drawn from: every template with each value of its
 * slot, a few hundred in all, in a fixed order.
 */
export const NOTE_SENTENCES: readonly string[] = TEMPLATES.flatMap((template) => {
  const slot = /\{(\w+)\}/.exec(template)?.[1] as keyof typeof PARTS | undefined;
  if (slot === undefined) return [template];
  return PARTS[slot].map((value) => {
    const text = template.replace(`{${slot}}`, value);
    return text.charAt(0).toUpperCase() + text.slice(1);
  });
});

/** A note of one to three different sentences. */
export function note(random: Random): string {
  const count = random.int(1, 3);
  const picked = new Set<string>();
  while (picked.size < count) picked.add(random.pick(NOTE_SENTENCES));
  return [...picked].join(" ");
}
