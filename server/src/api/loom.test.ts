import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { INTAKE_IMPORTS_ID } from "../loom/imports";
import { TABLE_KINDS } from "../loom/store";
import { generateLoom } from "../seed/loom";
import { startTestServer, type TestServer } from "../testing/harness";
import { ADMIN_ONLY_MESSAGE } from "./system";

const STAFF_EMAIL = "hudson.ellis@vantle.test";

let server: TestServer;
let admin: string;

beforeAll(async () => {
  server = await startTestServer();
  admin = await server.signIn();
});

afterAll(async () => {
  await server?.close();
});

const post = (apiPath: string, body: unknown = {}) => server.post(apiPath, body, { token: admin });

type Item = Record<string, any> & { _id: string };

const isTable = (item: Item) => (TABLE_KINDS as readonly string[]).includes(item.loom_kind);

/** The whole loom as the API shows it: containers, tables and fields. */
async function walk() {
  const containers: Item[] = [];
  const tables: Item[] = [];
  const fields: Item[] = [];
  const under = new Map<string, Item[]>();
  const visit = async (parentId?: string) => {
    const reply = await post("api/loomChildrenFetch", parentId === undefined ? {} : { parentId });
    expect(reply.status).toBe(200);
    const items = reply.body.items as Item[];
    under.set(parentId ?? "", items);
    for (const item of items) {
      if (item.loom_kind === "Unclassified") continue;
      if (isTable(item)) {
        tables.push(item);
        const children = (await post("api/loomChildrenFetch", { parentId: item._id })).body.items;
        fields.push(...children);
        under.set(item._id, children);
      } else {
        containers.push(item);
        await visit(item._id);
      }
    }
  };
  await visit();
  return { containers, tables, fields, under };
}

function valueAt(item: Item, keyPath: string): unknown {
  return keyPath.split(".").reduce<any>((at, key) => (at == null ? undefined : at[key]), item);
}

describe("the loom endpoints", () => {
  it("answers the top level and a group's children, Unclassified items included", async () => {
    const top = (await post("api/loomChildrenFetch")).body.items as Item[];
    expect(top.map((item) => [item.loom_title, item.loom_kind])).toEqual([
      ["Legacy ERP", "Group"],
      ["Field Service Exports", "Group"],
      ["Intake imports", "Group"],
      ["Loose files", "Unclassified"],
    ]);
    const erp = (await post("api/loomChildrenFetch", { parentId: top[0]!._id })).body.items;
    expect(erp.map((item: Item) => item.loom_kind)).toEqual(["Source", "Source", "Unclassified"]);
    const one = await post("api/loomFetchOne", { id: top[0]!._id });
    expect(one.body.item).toEqual(top[0]);
  });

  it.each([
    ["api/loomChildrenFetch", { parentId: "nope" }, 404, "No loom item with id nope"],
    ["api/loomChildrenFetch", { parentId: 12 }, 400, "Field parentId must be a string"],
    ["api/loomChildrenFetch", { parentId: ["a"] }, 400, "Field parentId must be a string"],
    ["api/loomFetchOne", { id: "nope" }, 404, "No loom item with id nope"],
    ["api/loomFetchOne", {}, 400, "Missing field: id"],
    ["api/loomFetchOne", { id: 12 }, 400, "Field id must be a string"],
  ])("%s answers %j with %i", async (apiPath, body, status, error) => {
    const reply = await post(apiPath, body);
    expect(reply.status).toBe(status);
    expect(reply.body).toEqual({ error });
  });

  it.each(["api/loomChildrenFetch", "api/loomFetchOne"])(
    "%s refuses a staff user with 400",
    async (apiPath) => {
      const staff = await server.signIn(STAFF_EMAIL);
      const reply = await server.post(apiPath, { id: INTAKE_IMPORTS_ID }, { token: staff });
      expect(reply).toMatchObject({ status: 400, body: { error: ADMIN_ONLY_MESSAGE } });
    },
  );
});

describe("the seeded loom", () => {
  it("is the same on every fresh start", () => {
    expect(generateLoom()).toEqual(generateLoom());
  });

  it("has tables of every kind with 5 to 25 fields each", async () => {
    const { tables, under } = await walk();
    expect(new Set(tables.map((t) => t.loom_kind))).toEqual(new Set(TABLE_KINDS));
    for (const table of tables) {
      const count = under.get(table._id)!.length;
      expect(count).toBeGreaterThanOrEqual(5);
      expect(count).toBeLessThanOrEqual(25);
    }
  });

  it("covers every decision the review colours", async () => {
    const { fields } = await walk();
    const decisions = fields.map((f) => f.loom_migration_decision as string | undefined);
    for (const wanted of [
      "keep",
      "rename",
      "normalize",
      "merge",
      "split",
      "drop",
      "needs review",
    ]) {
      expect(decisions).toContain(wanted);
    }
    expect(decisions.some((d) => d !== undefined && d.startsWith("keep") && d !== "keep")).toBe(
      true,
    );
  });

  it("has readiness scores on both sides of every colour step, on containers and tables", async () => {
    const { containers, tables } = await walk();
    for (const items of [containers, tables]) {
      const scores = new Set(items.map((item) => item.loom_readiness_score));
      for (const score of [0, 49, 50, 74, 75]) expect(scores, `score ${score}`).toContain(score);
    }
    expect(tables.map((t) => t.loom_readiness_score)).toContain(92);
    expect(containers.map((c) => c.loom_readiness_score)).toContain(92);
  });

  it("counts in each container what lies under it", async () => {
    const { containers, under } = await walk();
    const fieldsUnder = (id: string): number =>
      (under.get(id) ?? []).reduce(
        (sum, child) =>
          sum + (isTable(child) ? under.get(child._id)!.length : fieldsUnder(child._id)),
        0,
      );
    for (const container of containers.filter((c) => c.loom_meta !== undefined)) {
      if (container._id === INTAKE_IMPORTS_ID) continue;
      expect(container.loom_meta.field_count, container.loom_title).toBe(
        fieldsUnder(container._id),
      );
      expect(container.loom_field_decisions.loom_total_fields).toBe(fieldsUnder(container._id));
    }
  });

  // Each key the review reads shows on one item and is missing on another,
  // so the client's defaults are seen as well as the values.
  it.each([
    [
      "containers",
      [
        "loom_title",
        "loom_description",
        "loom_data_type",
        "loom_status",
        "loom_recommendation",
        "loom_business_criticality",
        "loom_readiness_score",
        "loom_record_quality.loom_total_records",
        "loom_record_quality.loom_migration_ready_percent",
        "loom_record_quality.loom_records_with_issues",
        "loom_duplicate_risk.loom_level",
        "loom_duplicate_risk.loom_duplicate_groups",
        "loom_duplicate_risk.loom_affected_records",
        "loom_field_decisions.loom_total_fields",
        "loom_field_decisions.loom_keep",
        "loom_field_decisions.loom_rename",
        "loom_field_decisions.loom_merge",
        "loom_field_decisions.loom_split",
        "loom_field_decisions.loom_drop",
        "loom_field_decisions.loom_needs_review",
        "loom_meta.source_count",
        "loom_meta.table_count",
        "loom_meta.field_count",
        "loom_meta.completed_table_count",
        "loom_key_issues",
        "loom_code",
        "zone_title",
        "zone_code",
      ],
    ],
    [
      "tables",
      [
        "loom_title",
        "loom_code",
        "loom_business_criticality",
        "loom_readiness_score",
        "loom_recommendation",
        "loom_record_quality.loom_total_records",
        "loom_record_quality.loom_migration_ready_percent",
        "loom_record_quality.loom_records_with_issues",
        "loom_field_decisions.loom_total_fields",
        "loom_field_decisions.loom_keep",
        "loom_field_decisions.loom_merge",
        "loom_field_decisions.loom_drop",
        "loom_field_decisions.loom_needs_review",
        "zone_title",
      ],
    ],
    [
      "fields",
      [
        "loom_field_label",
        "loom_title",
        "loom_field_data_type",
        "loom_field_role",
        "loom_description",
        "loom_migration_decision",
        "loom_target_field",
        "loom_metrics.loom_coverage_percent",
        "loom_metrics.loom_mapped_percent",
        "loom_metrics.loom_confidence_percent",
        "loom_metrics.loom_null_count",
        "loom_metrics.loom_duplicate_count",
        "loom_metrics.loom_invalid_count",
        "loom_metrics.loom_conflict_count",
        "loom_relation.loom_source_table",
        "loom_relation.loom_source_field",
        "loom_relation.loom_target_table",
        "loom_relation.loom_target_field",
        "loom_relation.loom_relationship",
      ],
    ],
  ] as const)(
    "gives %s every key the review reads on some and not on others",
    async (which, keys) => {
      const items = (await walk())[which];
      for (const key of keys) {
        expect(
          items.some((item) => valueAt(item, key) !== undefined),
          `${key} present`,
        ).toBe(true);
        expect(
          items.some((item) => valueAt(item, key) === undefined),
          `${key} absent`,
        ).toBe(true);
      }
    },
  );
});
