import type { Statement } from "better-sqlite3";
import type { Db } from "../db/database";
import type { StoredRecord } from "../db/records";
import { longitudeRanges, wrapLongitude, type Bounds } from "./bounds";

/** A location as the map asks for it. */
export interface MapLocation {
  _id: string;
  document_title?: string;
  document_number?: string;
  location_name?: string;
  location_loc: unknown;
  /** The company's id as text; absent when none. */
  location_company?: string;
}

/** The point of a location that belongs on the map, or undefined. */
export function mapPoint(record: StoredRecord): [number, number] | undefined {
  if (record.temp === true || record.inactive === true) return undefined;
  const loc = record.location_loc as { coordinates?: unknown } | undefined;
  const coordinates = loc?.coordinates;
  if (!Array.isArray(coordinates) || coordinates.length < 2) return undefined;
  const [lon, lat] = coordinates as unknown[];
  if (typeof lon !== "number" || typeof lat !== "number") return undefined;
  if (!Number.isFinite(lon) || !Number.isFinite(lat) || lat < -90 || lat > 90) return undefined;
  return [wrapLongitude(lon), lat];
}

/**
 * The R*Tree index of the locations' points. `write` keeps it in step with
 * every stored location (inside the store's transaction); `within` answers
 * the saved, active locations in a box.
 */
export class LocationIndex {
  private readonly findSeq: Statement;
  private readonly removePoint: Statement;
  private readonly removeTree: Statement;
  private readonly insertPoint: Statement;
  private readonly insertTree: Statement;
  private readonly query: Statement;

  constructor(private readonly db: Db) {
    this.findSeq = db.prepare("SELECT seq FROM location_points WHERE id = ?").pluck();
    this.removePoint = db.prepare("DELETE FROM location_points WHERE seq = ?");
    this.removeTree = db.prepare("DELETE FROM location_tree WHERE seq = ?");
    this.insertPoint = db.prepare("INSERT INTO location_points (id, lon, lat) VALUES (?, ?, ?)");
    this.insertTree = db.prepare(
      "INSERT INTO location_tree (seq, min_lon, max_lon, min_lat, max_lat) VALUES (?, ?, ?, ?, ?)",
    );
    // The tree narrows by its rounded boxes; the exact point decides.
    this.query = db.prepare(
      `SELECT records.body AS body
         FROM location_tree
         JOIN location_points ON location_points.seq = location_tree.seq
         JOIN records ON records.entity = 'location' AND records.id = location_points.id
        WHERE location_tree.max_lon >= ? AND location_tree.min_lon <= ?
          AND location_tree.max_lat >= ? AND location_tree.min_lat <= ?
          AND location_points.lon BETWEEN ? AND ?
          AND location_points.lat BETWEEN ? AND ?`,
    );
  }

  /** Puts the record's point in the index, or takes it out when it has none. */
  write(record: StoredRecord): void {
    const seq = this.findSeq.get(record._id) as number | undefined;
    if (seq !== undefined) {
      this.removeTree.run(seq);
      this.removePoint.run(seq);
    }
    const point = mapPoint(record);
    if (point === undefined) return;
    const [lon, lat] = point;
    const added = this.insertPoint.run(record._id, lon, lat).lastInsertRowid;
    this.insertTree.run(added, lon, lon, lat, lat);
  }

  /** Builds the index again from the stored locations; answers how many it holds. */
  rebuild(): number {
    return this.db.transaction(() => {
      this.db.exec("DELETE FROM location_tree; DELETE FROM location_points;");
      const bodies = this.db
        .prepare("SELECT body FROM records WHERE entity = 'location'")
        .pluck()
        .all() as string[];
      for (const body of bodies) this.write(JSON.parse(body) as StoredRecord);
      return this.count();
    })();
  }

  count(): number {
    return this.db.prepare("SELECT COUNT(*) FROM location_points").pluck().get() as number;
  }

  /** The saved, active locations whose point lies in `bounds`, edges included. */
  within(bounds: Bounds): MapLocation[] {
    const found: MapLocation[] = [];
    const seen = new Set<string>();
    for (const [west, east] of longitudeRanges(bounds)) {
      const rows = this.query.all(
        west,
        east,
        bounds.south,
        bounds.north,
        west,
        east,
        bounds.south,
        bounds.north,
      ) as { body: string }[];
      for (const { body } of rows) {
        const record = JSON.parse(body) as StoredRecord;
        if (seen.has(record._id)) continue;
        seen.add(record._id);
        found.push(toMapLocation(record));
      }
    }
    return found;
  }
}

function toMapLocation(record: StoredRecord): MapLocation {
  const text = (value: unknown) => (typeof value === "string" ? value : undefined);
  const company = record.location_company;
  const companyId =
    typeof company === "string"
      ? company
      : typeof company === "object" && company !== null && "_id" in company
        ? String((company as { _id: unknown })._id)
        : undefined;
  const out: MapLocation = { _id: record._id, location_loc: record.location_loc };
  const title = text(record.document_title);
  const number = text(record.document_number);
  const name = text(record.location_name);
  if (title !== undefined) out.document_title = title;
  if (number !== undefined) out.document_number = number;
  if (name !== undefined) out.location_name = name;
  if (companyId !== undefined && companyId !== "") out.location_company = companyId;
  return out;
}
