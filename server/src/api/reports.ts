import type { ReportDoc } from "../db/reportDocs";
import type { JsonObject } from "../http/body";
import { HttpError } from "../http/errors";
import { requireString } from "../http/fields";
import type { Route, Services } from "../http/routes";
import { newId } from "../records/save";
import { REPORTS } from "../reports/catalogue";
import type { ReportDefinition, ReportInput } from "../reports/definition";
import { day } from "../reports/source";

/** Fields of a report document that the server owns; every other field is a tick. */
const OWN_FIELDS = new Set(["_id", "report_name", "document_id", "updated_at", "updated_by"]);

/** The copy as clients get it: the ticks the report declares today, and the server's fields. */
function presentDoc(doc: ReportDoc, declared: readonly string[]): JsonObject {
  const ticks = Object.fromEntries(
    declared.filter((field) => Object.hasOwn(doc.ticks, field)).map((f) => [f, doc.ticks[f]!]),
  );
  return {
    ...ticks,
    _id: doc.id,
    report_name: doc.reportName,
    document_id: doc.documentId === "" ? null : doc.documentId,
    updated_at: doc.updatedAt,
    updated_by:
      doc.updatedBy === undefined
        ? null
        : { user_id: doc.updatedBy.id, user_full_name: doc.updatedBy.name },
  };
}

function requireReport(name: string): ReportDefinition {
  const report = REPORTS.get(name);
  if (report === undefined) throw HttpError.notFound(`Unknown report: ${name}`);
  return report;
}

/** The record a report is about: none for a lookup report, else a saved record of its entity. */
function reportInput(
  services: Services,
  report: ReportDefinition,
  documentId: unknown,
): ReportInput {
  const id = documentId === undefined || documentId === null ? "" : documentId;
  if (typeof id !== "string") throw HttpError.badRequest("Field document_id must be text");
  if (report.entity === null) return { records: services.records, document: undefined };
  if (id === "") throw HttpError.badRequest(`Report ${report.name} needs a document_id`);
  const found = services.records.locate(id);
  if (found === undefined || found.record.temp === true) {
    throw HttpError.notFound(`No record with id ${id}`);
  }
  if (found.entity !== report.entity) {
    throw HttpError.badRequest(
      `Report ${report.name} is about a ${report.entity}, and record ${id} is a ${found.entity}`,
    );
  }
  return { records: services.records, document: found.record };
}

/** "Sales summary 2026-12-16" (the organisation's day); a document report adds its record's number. */
function exportName(report: ReportDefinition, words: string | undefined, now: Date): string {
  return [report.title, words, day(now)]
    .filter((part) => part !== undefined && part !== "")
    .join(" ");
}

/**
 * `api/reportFetch` {report_name, document_id}: the report computed from the
 * stored records, and the shared copy of its ticks on that record.
 */
const reportFetch: Route = {
  access: "signedIn",
  handle: async ({ body, services }) => {
    const report = requireReport(requireString(body, "report_name"));
    const input = reportInput(services, report, body.document_id);
    const content = await report.compose(input);
    const documentId = input.document?._id ?? "";
    const doc = services.reportDocs.open(
      report.name,
      documentId,
      newId(),
      services.now().toISOString(),
    );
    return {
      report: {
        title: report.title,
        sections: content.sections,
        page_padding: 64,
        show_footer: true,
        can_save: report.canSave,
        report_export_name: exportName(report, content.exportWords, services.now()),
      },
      reportDoc: presentDoc(doc, content.tickFields),
    };
  },
};

/**
 * `api/reportSave` {reportDoc}: stores the ticks of the copy named by
 * `reportDoc._id` and answers the stored copy. The body's ticks are written
 * over the stored ones, so a tick another user saved meanwhile and the body
 * does not carry is kept. The server's own fields in the body are ignored,
 * and so are ticks the report no longer declares (its records changed since
 * they were saved): those are dropped from the stored copy.
 */
const reportSave: Route = {
  access: "signedIn",
  handle: async ({ body, session, services }) => {
    const sent = body.reportDoc;
    if (typeof sent !== "object" || sent === null || Array.isArray(sent)) {
      throw HttpError.badRequest("Field reportDoc must be an object");
    }
    const fields = sent as Record<string, unknown>;
    const id = fields._id;
    if (typeof id !== "string" || id === "") {
      throw HttpError.badRequest("Field reportDoc._id must be text");
    }
    const stored = services.reportDocs.get(id);
    if (stored === undefined) throw HttpError.notFound(`Unknown report document: ${id}`);
    const report = requireReport(stored.reportName);
    if (!report.canSave) throw HttpError.badRequest(`Report ${report.name} cannot be saved`);
    const content = await report.compose(reportInput(services, report, stored.documentId));
    const declared = new Set(content.tickFields);
    const ticks: Record<string, boolean> = {};
    for (const field of declared) {
      if (Object.hasOwn(stored.ticks, field)) ticks[field] = stored.ticks[field]!;
    }
    for (const [field, value] of Object.entries(fields)) {
      if (OWN_FIELDS.has(field)) continue;
      if (!declared.has(field)) {
        if (Object.hasOwn(stored.ticks, field)) continue;
        throw HttpError.badRequest(`Report ${report.name} has no tick field ${field}`);
      }
      if (typeof value !== "boolean") {
        throw HttpError.badRequest(`Tick ${field} must be true or false`);
      }
      ticks[field] = value;
    }
    services.reportDocs.write(
      id,
      ticks,
      { id: session.user.id, name: session.user.name },
      services.now().toISOString(),
    );
    return { reportDoc: presentDoc(services.reportDocs.get(id)!, content.tickFields) };
  },
};

export const reportRoutes: Record<string, Route> = {
  "api/reportFetch": reportFetch,
  "api/reportSave": reportSave,
};
