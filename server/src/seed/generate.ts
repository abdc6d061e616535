import type { EntityName } from "../db/entities";
import type { StoredRecord } from "../db/records";
import type { Role, User } from "../db/users";
import {
  COMPANIES,
  CONTACT_TITLES,
  FIRST_NAMES,
  LAST_NAMES,
  LOCATION_KINDS,
  PRODUCTS,
  REGIONS,
  STAFF_POSITIONS,
  STREET_NAMES,
  type CityPool,
} from "./pools";
import { createRandom, type Random } from "./random";
import { COMPANY_SERVICES, CONTACT_TAGS, ORDER_TAGS, STAFF_SHIFTS } from "../records/schema";
import { COMPANY_PLACES, COMPANY_TRADES, note } from "./words";
import { SITE_PHOTO_COUNT } from "../records/images";
import { addServiceSites, SERVICE_SITE_COUNT } from "./serviceSites";
import { addStock } from "./stock";

/**
 * Every date in the data set is counted back from this moment: 30 November
 * 2026, 5 pm in Tennessee (UTC-6), so order times fall in working hours.
 */
export const SEED_BASE_DATE = new Date(Date.UTC(2026, 10, 30, 23, 0, 0));
/** Bump when the generator changes what it makes; stored with the seeded data. */
export const SEED_VERSION = 9;
const SEED = 20261130;
/**
 * The second pass (more contacts, follow-up dates, flags) draws from a
 * generator of its own, so the records of the first pass stay as they were.
 */
const FOLLOW_UP_SEED = SEED + 1;
/** The third pass (stock, warehouses, standing orders, crews) has a generator of its own too. */
const STOCK_SEED = SEED + 2;
/** The service sites' own stream (src/seed/serviceSites.ts). */
const SERVICE_SITE_SEED = SEED + 3;

const DAY_MS = 24 * 60 * 60 * 1000;
/** Address book domain of the organisation's own staff. */
const STAFF_DOMAIN = "vantle.test";

export interface SeedOptions {
  /** Email of the account the demo credentials sign in to. */
  demoEmail: string;
  /**
   * When the data set is seeded. Follow-up dates (`contact_next_contact`)
   * lie around it, so a fresh demo has overdue, due and coming calls;
   * SEED_BASE_DATE when not given.
   */
  seededAt?: Date;
  /**
   * Multiplies the number of companies (and with them contacts, locations
   * and orders); zones, staff and accounts stay as they are. 1 when not
   * given: about 300 companies, 2,400 contacts, 700 locations and 2,500
   * orders. Benchmarks use larger sets.
   */
  scale?: number;
}

/** Roles of the seeded accounts, the demo account first. */
const ACCOUNT_ROLES: readonly Role[] = [
  "admin",
  "admin",
  "manager",
  "manager",
  "staff",
  "staff",
  "staff",
  "staff",
];
/** How many accounts the data set has (their passwords can be hashed before it is made). */
export const SEED_ACCOUNT_COUNT = ACCOUNT_ROLES.length;

/** Companies, and orders, of a data set of scale 1. */
const COMPANY_COUNT = 300;
const ORDER_COUNT = 2500;
/** Field staff without an account (the accounts' own staff records come first). */
const FIELD_STAFF_COUNT = 52;

export interface SeedRecord {
  entity: EntityName;
  record: StoredRecord;
}

export interface SeedData {
  /** The accounts; all of them get the demo password when seeded. */
  users: User[];
  records: SeedRecord[];
}

/**
 * Builds the demo data set. The same options always give the same data:
 * everything is drawn from one seeded generator and dated from SEED_BASE_DATE.
 * References between records (a contact's company, an order's location, a
 * zone's parent, ...) always point at records of the same set.
 */
export function generateSeed(options: SeedOptions): SeedData {
  const random = createRandom(SEED);
  const ids = new IdSource(random);
  const out: SeedRecord[] = [];
  const add = (entity: EntityName, record: StoredRecord): StoredRecord => {
    out.push({ entity, record });
    return record;
  };

  // Zones: one per region, with one child zone per city.
  const cityZones = new Map<string, StoredRecord>();
  const townZones: { city: CityPool; code: string; zone: StoredRecord; created: number }[] = [];
  for (const region of REGIONS) {
    const created = daysBefore(random, 700, 900);
    const regionZone = add("zone", {
      ...base(ids.next(), region.title, region.code, created),
      zone_title: region.title,
      zone_code: region.code,
    });
    for (const city of region.cities) {
      const code = `${region.code}-${city.code}`;
      const cityZone: StoredRecord = add("zone", {
        ...base(ids.next(), city.name, code, created),
        zone_title: city.name,
        zone_code: code,
        zone_parent: regionZone._id,
      });
      cityZones.set(city.name, cityZone);
      townZones.push({ city, code, zone: cityZone, created });
    }
  }
  const allCities = REGIONS.flatMap((region) => region.cities);
  const zoneOf = (city: CityPool): string => cityZones.get(city.name)!._id;
  /** A service district of the town, or the town itself when it has none. */
  const districtOf = (city: CityPool): string => {
    const districts = districtZones.get(city.name) ?? [];
    return districts.length === 0 ? zoneOf(city) : random.pick(districts)._id;
  };

  // Accounts and their staff records, then field staff without an account.
  const names = new NamePicker(random);
  const users: User[] = [];
  const staff: { record: StoredRecord; role: Role }[] = [];
  const roles = ACCOUNT_ROLES;
  let staffNumber = 101;
  roles.forEach((role, index) => {
    const isDemo = index === 0;
    let [first, last] = isDemo ? ["Demo", "User"] : names.next();
    let email = isDemo ? options.demoEmail : staffEmail(first, last);
    // The demo address is configurable; never hand it to a second account.
    while (!isDemo && email.toLowerCase() === options.demoEmail.toLowerCase()) {
      [first, last] = names.next();
      email = staffEmail(first, last);
    }
    const user: User = { id: ids.next(), email, name: `${first} ${last}`, role };
    users.push(user);
    staff.push({
      role,
      record: add(
        "staff",
        staffRecord(
          random,
          ids,
          staffNumber++,
          first,
          last,
          email,
          role,
          user.id,
          zoneOf(random.pick(allCities)),
        ),
      ),
    });
  });
  for (let i = 0; i < FIELD_STAFF_COUNT; i++) {
    let [first, last] = names.next();
    let email = staffEmail(first, last);
    while (email.toLowerCase() === options.demoEmail.toLowerCase()) {
      [first, last] = names.next();
      email = staffEmail(first, last);
    }
    staff.push({
      role: "staff",
      record: add(
        "staff",
        staffRecord(
          random,
          ids,
          staffNumber++,
          first,
          last,
          email,
          "staff",
          undefined,
          zoneOf(random.pick(allCities)),
        ),
      ),
    });
  }
  // Service districts under the towns (two each, three for the first), made
  // after the staff so the accounts' names stay as they were.
  const districtZones = new Map<string, StoredRecord[]>();
  let districtsLeft = DISTRICT_COUNT;
  for (const { city, code, zone: cityZone, created } of townZones) {
    const districts: StoredRecord[] = [];
    for (const side of DISTRICT_SIDES.slice(0, districtZones.size === 0 ? 3 : 2)) {
      if (districtsLeft === 0) break;
      districtsLeft--;
      districts.push(
        add("zone", {
          ...base(ids.next(), `${city.name} ${side}`, `${code}-${side.charAt(0)}`, created),
          zone_title: `${city.name} ${side}`,
          zone_code: `${code}-${side.charAt(0)}`,
          zone_parent: cityZone._id,
        }),
      );
    }
    districtZones.set(city.name, districts);
  }
  const accountManagers = staff.filter((s) => s.role === "manager").map((s) => s.record._id);
  const fieldStaff = staff.filter((s) => s.role === "staff").map((s) => s.record._id);

  // Companies with their contacts and locations.
  interface CompanyParts {
    company: StoredRecord;
    contacts: StoredRecord[];
    locations: StoredRecord[];
  }
  const companies: CompanyParts[] = [];
  const scale = options.scale ?? 1;
  companyPools(random, Math.round(COMPANY_COUNT * scale)).forEach((pool, index) => {
    const city = random.pick(allCities);
    const domain = `${slug(pool.name)}.example`;
    const created = daysBefore(random, 200, 900);
    const number = `C-${1001 + index}`;
    const company = add("company", {
      ...base(ids.next(), pool.name, number, created),
      company_name: pool.name,
      company_industry: pool.industry,
      company_status: random.chance(0.8) ? "active" : random.pick(["prospect", "on_hold"]),
      company_phone: phone(random, city.areaCode),
      company_email: `info@${domain}`,
      company_website: `https://www.${domain}`,
      company_zone: districtOf(city),
      company_account_manager: random.pick(accountManagers),
      company_services: random
        .shuffled(COMPANY_SERVICES)
        .slice(0, random.int(1, 3))
        .sort((a, b) => COMPANY_SERVICES.indexOf(a) - COMPANY_SERVICES.indexOf(b)),
      ...(random.chance(0.5) ? { company_notes: note(random) } : {}),
    });

    const contacts: StoredRecord[] = [];
    for (let c = 0, n = random.int(5, 11); c < n; c++) {
      const [first, last] = names.any();
      contacts.push(
        add("contact", {
          ...base(
            ids.next(),
            `${first} ${last}`,
            `P-${number.slice(2)}-${c + 1}`,
            created + random.int(0, 60) * DAY_MS,
          ),
          contact_first_name: first,
          contact_last_name: last,
          contact_title: random.pick(CONTACT_TITLES),
          contact_email: `${slug(first)}.${slug(last)}@${domain}`,
          contact_phone: phone(random, city.areaCode),
          contact_company: company._id,
          // The first contact of every company handles its bills.
          document_tags: contactTags(random, c === 0),
          ...(random.chance(0.35) ? { contact_notes: note(random) } : {}),
        }),
      );
    }

    const locations: StoredRecord[] = [];
    for (let l = 0, n = random.pick([1, 2, 2, 2, 3, 3, 4]); l < n; l++) {
      const where = l === 0 ? city : random.pick(allCities);
      const name =
        l === 0
          ? `${pool.name} – Head Office`
          : `${pool.name} – ${random.pick(LOCATION_KINDS)} ${where.name}`;
      locations.push(
        add("location", {
          ...base(ids.next(), name, `L-${number.slice(2)}-${l + 1}`, created),
          location_name: name,
          location_kind: "site",
          location_company: company._id,
          location_zone: districtOf(where),
          location_address: {
            street: `${random.int(100, 9899)} ${random.pick(STREET_NAMES)}`,
            city: where.name,
            state: "TN",
            postal_code: random.pick(where.postalCodes),
            country: "US",
          },
          // GeoJSON order: longitude, then latitude. Spread over a few
          // kilometres around the town centre.
          location_loc: {
            type: "Point",
            coordinates: [
              round(where.lng + random.float(-0.035, 0.035), 6),
              round(where.lat + random.float(-0.03, 0.03), 6),
            ],
          },
          location_photos: Array.from(
            { length: random.int(0, 2) },
            () => `images/site-${random.int(1, SITE_PHOTO_COUNT)}.svg`,
          ),
          ...(random.chance(0.4) ? { location_notes: note(random) } : {}),
        }),
      );
    }
    companies.push({ company, contacts, locations });
  });

  // Orders over the last six months, numbered in date order.
  const orderDates = Array.from(
    { length: Math.round(ORDER_COUNT * scale) },
    () => SEED_BASE_DATE.getTime() - random.int(0, 540) * DAY_MS - random.int(0, 8 * 60) * 60_000,
  ).sort((a, b) => a - b);
  orderDates.forEach((date, index) => {
    const parts = random.pick(companies);
    const ageDays = (SEED_BASE_DATE.getTime() - date) / DAY_MS;
    const lines = Array.from({ length: random.int(1, 5) }, (_, line) => {
      const product = random.pick(PRODUCTS);
      const quantity =
        product.unit === "sq ft"
          ? random.int(200, 2400)
          : product.unit === "hour"
            ? random.int(1, 16)
            : random.int(1, 6);
      return {
        _id: ids.next(),
        line_number: line + 1,
        line_sku: product.sku,
        line_description: product.description,
        line_unit: product.unit,
        line_quantity: quantity,
        line_unit_price: product.unitPrice,
        line_amount: round(quantity * product.unitPrice, 2),
      };
    });
    const number = `SO-${10001 + index}`;
    const companyName = parts.company.company_name as string;
    const billing = parts.contacts.filter((c) =>
      (c.document_tags as string[] | undefined)?.includes("billing"),
    );
    add("order", {
      ...base(ids.next(), `${number} ${companyName}`, number, date),
      order_number: number,
      order_company: parts.company._id,
      order_contact: random.pick(parts.contacts)._id,
      order_location: random.pick(parts.locations)._id,
      order_staff: random.pick(fieldStaff),
      order_status: orderStatus(random, ageDays),
      order_date: iso(date),
      order_due_date: noonInChicago(date + random.int(3, 30) * DAY_MS),
      ...(billing.length > 0 ? { order_billing_contact: random.pick(billing)._id } : {}),
      document_tags: orderTags(random, lines),
      ...(random.chance(0.45) ? { order_notes: note(random) } : {}),
      order_lines: lines,
      order_total: round(
        lines.reduce((sum, line) => sum + line.line_amount, 0),
        2,
      ),
    });
  });

  const ordersOf = new Map<unknown, StoredRecord[]>();
  for (const { entity, record } of out) {
    if (entity !== "order") continue;
    const list = ordersOf.get(record.order_company) ?? [];
    list.push(record);
    ordersOf.set(record.order_company, list);
  }
  addFollowUps(
    createRandom(FOLLOW_UP_SEED),
    companies.map((parts) => ({ ...parts, orders: ordersOf.get(parts.company._id) ?? [] })),
    (options.seededAt ?? SEED_BASE_DATE).getTime(),
  );

  const stockRandom = createRandom(STOCK_SEED);
  addStock({
    random: stockRandom,
    ids: new IdSource(stockRandom, ids.seen),
    seededAt: (options.seededAt ?? SEED_BASE_DATE).getTime(),
    cities: allCities,
    districtOf,
    companies,
    orders: out.filter((r) => r.entity === "order").map((r) => r.record),
    fieldStaff: staff.filter((s) => s.role === "staff").map((s) => s.record),
    add,
  });

  // Last, so that the districts it picks draw nothing another record needs.
  const siteRandom = createRandom(SERVICE_SITE_SEED);
  addServiceSites({
    random: siteRandom,
    ids: new IdSource(siteRandom, ids.seen),
    cities: allCities,
    districtOf,
    companies: companies.map((parts) => parts.company),
    count: Math.round(SERVICE_SITE_COUNT * scale),
    add,
  });

  return { users, records: out };
}

/**
 * The second pass: a next-contact date on most contacts (from a few days
 * overdue to three weeks ahead of the seeding moment, some within the hour),
 * and flags on a few companies, contacts and orders.
 */
function addFollowUps(
  random: Random,
  companies: { company: StoredRecord; contacts: StoredRecord[]; orders: StoredRecord[] }[],
  seededAt: number,
): void {
  const HOUR_MS = 60 * 60 * 1000;
  for (const { company, contacts, orders } of companies) {
    for (const contact of contacts) {
      if (random.chance(0.75)) {
        // Whole quarter hours: a third overdue, a few within the hour, the
        // rest over the next three weeks.
        const roll = random.float(0, 1);
        const offsetHours =
          roll < 0.3
            ? -random.int(1, 6 * 24)
            : roll < 0.4
              ? random.int(0, 3) / 4
              : random.int(2, 21 * 24);
        const quarter = 15 * 60 * 1000;
        const at = Math.round((seededAt + offsetHours * HOUR_MS) / quarter) * quarter;
        contact.contact_next_contact = iso(at);
      }
      if (random.chance(0.06)) contact.document_flagged = true;
    }
    if (random.chance(0.2)) company.document_flagged = true;
    for (const order of orders) if (random.chance(0.05)) order.document_flagged = true;
  }
}

/** Record ids: 24 hexadecimal digits, never repeated within one data set. */
export class IdSource {
  /** `seen` may be shared with another source, so that both never repeat each other's ids. */
  constructor(
    private readonly random: Random,
    readonly seen = new Set<string>(),
  ) {}
  next(): string {
    for (;;) {
      const id = this.random.hex(24);
      if (!this.seen.has(id)) {
        this.seen.add(id);
        return id;
      }
    }
  }
}

/** Person names; `next` never repeats a full name (staff emails must be unique). */
class NamePicker {
  private readonly used = new Set<string>();
  constructor(private readonly random: Random) {}
  next(): [string, string] {
    for (;;) {
      const name = this.any();
      const key = name.join(" ");
      if (!this.used.has(key)) {
        this.used.add(key);
        return name;
      }
    }
  }
  any(): [string, string] {
    return [this.random.pick(FIRST_NAMES), this.random.pick(LAST_NAMES)];
  }
}

function staffRecord(
  random: Random,
  ids: IdSource,
  number: number,
  first: string,
  last: string,
  email: string,
  role: Role,
  userId: string | undefined,
  zoneId: string,
): StoredRecord {
  return {
    ...base(ids.next(), `${first} ${last}`, `S-${number}`, daysBefore(random, 300, 1500)),
    staff_first_name: first,
    staff_last_name: last,
    staff_email: email,
    staff_phone: phone(random, "615"),
    staff_role: role,
    staff_position: random.pick(STAFF_POSITIONS[role]),
    staff_zone: zoneId,
    ...(userId === undefined ? {} : { staff_user: userId }),
    staff_active: true,
    // From the number, not the generator: the accounts' names stay as they were.
    staff_shift: STAFF_SHIFTS[number % STAFF_SHIFTS.length],
  };
}

/** Older orders are mostly done; recent ones are still moving. */
function orderStatus(random: Random, ageDays: number): string {
  if (random.chance(0.05)) return "cancelled";
  if (ageDays > 60) return random.chance(0.7) ? "invoiced" : "completed";
  if (ageDays > 21) return random.pick(["completed", "completed", "invoiced", "in_progress"]);
  return random.pick(["draft", "confirmed", "scheduled", "scheduled", "in_progress"]);
}

export function base(id: string, title: string, number: string, created: number): StoredRecord {
  const stamp = iso(created);
  return {
    _id: id,
    document_title: title,
    document_number: number,
    inactive: false,
    created_at: stamp,
    updated_at: stamp,
  };
}

function daysBefore(random: Random, minDays: number, maxDays: number): number {
  return SEED_BASE_DATE.getTime() - random.int(minDays, maxDays) * DAY_MS;
}

function phone(random: Random, areaCode: string): string {
  return `(${areaCode}) 555-01${String(random.int(0, 99)).padStart(2, "0")}`;
}

function staffEmail(first: string, last: string): string {
  return `${slug(first)}.${slug(last)}@${STAFF_DOMAIN}`;
}

function slug(text: string): string {
  return text
    .toLowerCase()
    .replace(/&/g, "and")
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-|-$/g, "");
}

function iso(ms: number): string {
  return new Date(ms).toISOString();
}

function round(value: number, digits: number): number {
  const factor = 10 ** digits;
  return Math.round(value * factor) / factor;
}

/** Service districts per town, in the order they are handed out. */
const DISTRICT_SIDES = ["North", "South", "East", "West", "Central"] as const;
/** Districts in all: with 3 regions and 12 towns, 40 zones. */
const DISTRICT_COUNT = 25;

/**
 * Names and industries of `count` companies: the hand-named ones first, then
 * a place and a trade, each pair once; past all pairs, a running number.
 */
function companyPools(random: Random, count: number): { name: string; industry: string }[] {
  const out = COMPANIES.slice(0, count).map((pool) => ({ ...pool }));
  const used = new Set(out.map((pool) => pool.name));
  const pairs = random.shuffled(
    COMPANY_PLACES.flatMap((place) => COMPANY_TRADES.map((trade) => ({ place, trade }))),
  );
  for (let i = 0; out.length < count; i++) {
    const { place, trade } = pairs[i % pairs.length]!;
    const round = Math.floor(i / pairs.length);
    const name = `${place} ${trade.words}${round === 0 ? "" : ` ${round + 1}`}`;
    if (used.has(name)) continue;
    used.add(name);
    out.push({ name, industry: trade.industry });
  }
  return out;
}

function contactTags(random: Random, billing: boolean): string[] {
  const tags = new Set<string>(billing ? ["billing"] : []);
  for (const tag of CONTACT_TAGS) if (random.chance(0.2)) tags.add(tag);
  return CONTACT_TAGS.filter((tag) => tags.has(tag));
}

/** The trades an order's lines touch, and now and then an emergency. */
function orderTags(random: Random, lines: readonly { line_sku: string }[]): string[] {
  const tags = new Set<string>();
  for (const { line_sku } of lines) {
    if (line_sku.startsWith("HVAC")) tags.add("hvac");
    if (line_sku.startsWith("PLB")) tags.add("plumbing");
    if (line_sku.startsWith("ELC")) tags.add("electrical");
    if (line_sku === "SVC-EMRG") tags.add("emergency");
  }
  if (random.chance(0.05)) tags.add("emergency");
  return ORDER_TAGS.filter((tag) => tags.has(tag));
}

const CHICAGO_DAY = new Intl.DateTimeFormat("en-US", {
  timeZone: "America/Chicago",
  year: "numeric",
  month: "2-digit",
  day: "2-digit",
});
const CHICAGO_HOUR = new Intl.DateTimeFormat("en-US", {
  timeZone: "America/Chicago",
  hour: "numeric",
  hourCycle: "h23",
});

/**
 * A date-only value: 12:00 in America/Chicago (the organisation's zone) on
 * the calendar day `ms` falls on there, as ISO text in UTC.
 */
export function noonInChicago(ms: number): string {
  const parts = CHICAGO_DAY.formatToParts(new Date(ms));
  const part = (type: string) => Number(parts.find((p) => p.type === type)!.value);
  const wall = Date.UTC(part("year"), part("month") - 1, part("day"), 12);
  // Chicago is 5 or 6 hours behind UTC; at noon it is never a change day's gap.
  for (const offsetHours of [5, 6]) {
    const candidate = wall + offsetHours * 60 * 60 * 1000;
    const hour = CHICAGO_HOUR.format(new Date(candidate));
    if (Number(hour) === 12) return iso(candidate);
  }
  return iso(wall + 6 * 60 * 60 * 1000);
}
