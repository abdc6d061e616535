// The tag colours of the review, written once as data.

/** Classes by exact value; `otherwise` for any value not listed. */
interface ColourTable {
  byValue: Readonly<Record<string, string>>;
  otherwise: string;
}

export const STATUS_COLOURS: ColourTable = {
  byValue: {
    Ready: "os-bg--green",
    Mapped: "os-bg--green",
    NeedsReview: "os-bg--yellow",
    Dropped: "os-bg--red",
    Failed: "os-bg--red",
    Archived: "os-bg--red",
  },
  otherwise: "os-tag-alt",
};

export const CRITICALITY_COLOURS: ColourTable = {
  byValue: {
    Critical: "os-bg--red",
    High: "os-bg--orange",
    Medium: "os-bg--yellow",
    Low: "os-bg--green",
  },
  otherwise: "",
};

export const DUPLICATE_RISK_COLOURS: ColourTable = {
  byValue: {
    None: "os-bg--green",
    Low: "os-bg--green",
    Medium: "os-bg--yellow",
    High: "os-bg--orange",
    Critical: "os-bg--red",
  },
  otherwise: "os-tag-alt",
};

export const DECISION_COLOURS: ColourTable & { keepPrefixed: string } = {
  byValue: {
    keep: "os-bg--green",
    drop: "os-bg--red",
    merge: "os-bg--blue",
    split: "os-bg--orange",
    rename: "os-bg--purple",
    normalize: "os-bg--purple",
  },
  /** Any other text that begins with `keep`. */
  keepPrefixed: "os-bg--yellow",
  otherwise: "",
};

function lookUp(table: ColourTable, value: unknown): string | undefined {
  return typeof value === "string" && Object.hasOwn(table.byValue, value)
    ? table.byValue[value]
    : undefined;
}

/** The class of `value` in `table`; empty means no colour. */
export function colourOf(table: ColourTable, value: unknown): string {
  return lookUp(table, value) ?? table.otherwise;
}

export function decisionColour(decision: unknown): string {
  const exact = lookUp(DECISION_COLOURS, decision);
  if (exact !== undefined) return exact;
  return typeof decision === "string" && decision.startsWith("keep")
    ? DECISION_COLOURS.keepPrefixed
    : DECISION_COLOURS.otherwise;
}

const COUNT_FORMAT = new Intl.NumberFormat("en-US");

/** A count with thousands separators; "—" for a value that is no number. */
export function countText(value: unknown): string {
  return typeof value === "number" && Number.isFinite(value) ? COUNT_FORMAT.format(value) : "—";
}

/** A percentage; "—%" when absent. */
export function percentText(value: unknown): string {
  return `${typeof value === "number" && Number.isFinite(value) ? String(value) : "—"}%`;
}
