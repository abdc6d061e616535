/**
 * Service sites: thousands of small locations (meters, cabinets, pumps,
 * rooftop units) spread around the seeded towns, so the location map has
 * enough points to cluster. Drawn from a random stream of their own, after
 * every other record, so the rest of the data set keeps its values.
 */
import type { EntityName } from "../db/entities";
import type { StoredRecord } from "../db/records";
import type { IdSource } from "./generate";
import { base, SEED_BASE_DATE } from "./generate";
import type { CityPool } from "./pools";
import { STREET_NAMES } from "./pools";
import type { Random } from "./random";

/** Service sites of a data set of scale 1. */
export const SERVICE_SITE_COUNT = 5000;

/** `location_kind` of a service site. */
export const SERVICE_SITE_KIND = "service_site";

/** Share of the sites that belong to a company; the rest belong to none. */
const COMPANY_SHARE = 0.8;

/** How much busier a town is than a small one; towns not listed weigh 1. */
const TOWN_WEIGHTS: Readonly<Record<string, number>> = {
  Nashville: 10,
  Murfreesboro: 4,
  Franklin: 3,
  Columbia: 2,
  Hendersonville: 2,
  Smyrna: 2,
  Lebanon: 2,
  Gallatin: 2,
  Brentwood: 2,
};

const SITE_KINDS = [
  "Water meter",
  "Gas meter",
  "Pump station",
  "Rooftop unit",
  "Backflow valve",
  "Electrical cabinet",
  "Grease trap",
  "Fire hydrant",
  "Irrigation controller",
  "Lift station",
];

const DAY_MS = 24 * 60 * 60 * 1000;

export interface ServiceSiteContext {
  random: Random;
  ids: IdSource;
  cities: readonly CityPool[];
  /** A service district of the town (the zone a site there belongs to). */
  districtOf(city: CityPool): string;
  companies: readonly StoredRecord[];
  count: number;
  add(entity: EntityName, record: StoredRecord): StoredRecord;
}

/**
 * Adds `count` service sites. Each lies around a town picked by weight,
 * farther out than the companies' own sites (up to about 12 km, most of them
 * closer in), and about four in five belong to a company.
 */
export function addServiceSites(ctx: ServiceSiteContext): void {
  const { random } = ctx;
  const weighted = ctx.cities.flatMap((city) =>
    Array.from({ length: TOWN_WEIGHTS[city.name] ?? 1 }, () => city),
  );
  for (let n = 1; n <= ctx.count; n++) {
    const town = random.pick(weighted);
    const kind = random.pick(SITE_KINDS);
    const company = random.chance(COMPANY_SHARE) ? random.pick(ctx.companies) : undefined;
    // Most sites close in, a few far out: the distance is squared.
    const spread = random.next() ** 2 * 0.11 + 0.005;
    const angle = random.float(0, 2 * Math.PI);
    const lng = town.lng + (Math.cos(angle) * spread) / Math.cos((town.lat * Math.PI) / 180);
    const lat = town.lat + Math.sin(angle) * spread;
    const number = `SV-${String(10000 + n)}`;
    const name =
      company === undefined
        ? `${kind} ${number.slice(3)}, ${town.name}`
        : `${String(company.document_title)} – ${kind}, ${town.name}`;
    const created = SEED_BASE_DATE.getTime() - random.int(30, 1200) * DAY_MS;
    ctx.add("location", {
      ...base(ctx.ids.next(), name, number, created),
      location_name: name,
      location_kind: SERVICE_SITE_KIND,
      ...(company === undefined ? {} : { location_company: company._id }),
      location_zone: ctx.districtOf(town),
      location_address: {
        street: `${random.int(100, 9899)} ${random.pick(STREET_NAMES)}`,
        city: town.name,
        state: "TN",
        postal_code: random.pick(town.postalCodes),
        country: "US",
      },
      location_loc: { type: "Point", coordinates: [round6(lng), round6(lat)] },
    });
  }
}

function round6(value: number): number {
  return Math.round(value * 1e6) / 1e6;
}
