import type { Session } from "../auth/tokens";
import { sendJson } from "../http/dispatch";
import { HttpError } from "../http/errors";
import { fitsRule, requireString } from "../http/fields";
import { streamForm, type ReceivedForm } from "../http/form";
import type { Answer, Route, SignedInContext, StreamContext } from "../http/routes";
import {
  isGoodIntakeName,
  presentIntakeFile,
  singleTooLargeMessage,
  type IncomingPart,
  type IntakeService,
} from "../intake/service";
import { MAX_PARTS, PART_BYTES } from "../intake/parts";
import { ADMIN_ONLY_MESSAGE } from "./system";

/** Room for the form's fields and part headers beside the file, in a declared length. */
const FORM_ALLOWANCE = 64 * 1024;
const PART_NUMBER_RULE = { whole: true, min: 1, max: MAX_PARTS } as const;
const SIZE_RULE = { whole: true, min: 0, max: Number.MAX_SAFE_INTEGER } as const;

function requireAdmin(session: Session): void {
  if (session.user.role !== "admin") throw HttpError.badRequest(ADMIN_ONLY_MESSAGE);
}

function adminRoute(handle: (ctx: SignedInContext) => Answer | Promise<Answer>): Route {
  return {
    access: "signedIn",
    handle: async (ctx) => {
      requireAdmin(ctx.session);
      return handle(ctx);
    },
  };
}

function adminStream(handle: (ctx: StreamContext) => Promise<void>): Route {
  return {
    access: "stream",
    handle: async (ctx) => {
      requireAdmin(ctx.session);
      return handle(ctx);
    },
  };
}

/** 413 before reading when the declared length is already too long for `maxBytes` of file. */
function refuseDeclared(ctx: StreamContext, maxBytes: number, message: string): void {
  const declared = Number(ctx.req.headers["content-length"]);
  if (Number.isFinite(declared) && declared > maxBytes + FORM_ALLOWANCE) {
    throw new HttpError(413, message);
  }
}

/** A text field of a multipart form; 400 naming it when missing. */
function formField(fields: Readonly<Record<string, string>>, name: string): string {
  const value = fields[name];
  if (value === undefined || value === "") throw HttpError.badRequest(`Missing field: ${name}`);
  return value;
}

/** An optional text field of a JSON body; 400 when sent as anything but text. */
function optionalText(body: Record<string, unknown>, name: string, fallback: string): string {
  const value = body[name];
  if (value === undefined || value === null) return fallback;
  if (typeof value !== "string") throw HttpError.badRequest(`Field ${name} must be a string`);
  return value;
}

const PART_ANSWER_TYPE = "a part number from 1 to 10000";

/**
 * The intake endpoints, for administrators only:
 * `api/intakeFetch`, `api/intakeUpload` (multipart, whole files),
 * `api/intakeUploadStart`, `api/intakeUploadPart` (multipart),
 * `api/intakeUploadComplete` and `api/intakeUploadAbort`.
 */
export function intakeRoutes(intake: IntakeService): Record<string, Route> {
  const maxSingle = intake.settings.maxSingleBytes;
  return {
    "api/intakeFetch": adminRoute(() => ({ files: intake.list().map(presentIntakeFile) })),

    "api/intakeUpload": adminStream(async (ctx) => {
      const tooLarge = singleTooLargeMessage(maxSingle);
      refuseDeclared(ctx, maxSingle - 1, tooLarge);
      const form = await streamForm(ctx.req, {
        fileField: "file",
        maxFileBytes: maxSingle - 1,
        tooLarge,
        open: (_fields, filename) => {
          if (!isGoodIntakeName(filename)) throw HttpError.badRequest("Bad file name");
          return intake.incomingFilePath();
        },
      });
      const file = intake.storeWhole(ctx.session, form.file);
      sendJson(ctx.res, 200, { file: presentIntakeFile(file) });
    }),

    "api/intakeUploadStart": adminRoute(({ body, session }) => {
      const filename = requireString(body, "filename");
      if (!isGoodIntakeName(filename)) {
        throw HttpError.badRequest(
          "Field filename must be a file name without path separators or control characters",
        );
      }
      const contentType = optionalText(body, "contentType", "");
      if (!fitsRule(body.size, SIZE_RULE)) {
        throw HttpError.badRequest("Field size must be a whole number of bytes");
      }
      return intake.start(session, filename, contentType, body.size);
    }),

    "api/intakeUploadPart": adminStream(async (ctx) => {
      const tooLarge = `A part may have at most ${PART_BYTES} bytes`;
      refuseDeclared(ctx, PART_BYTES, tooLarge);
      let sha256 = "";
      let incoming: IncomingPart | undefined;
      let form: ReceivedForm;
      try {
        form = await streamForm(ctx.req, {
          fileField: "chunk",
          maxFileBytes: PART_BYTES,
          tooLarge,
          open: (fields) => {
            const key = formField(fields, "key");
            const uploadId = formField(fields, "uploadId");
            const numberText = formField(fields, "partNumber");
            sha256 = formField(fields, "sha256");
            const partNumber = /^\d{1,5}$/.test(numberText) ? Number(numberText) : Number.NaN;
            if (!fitsRule(partNumber, PART_NUMBER_RULE)) {
              throw HttpError.badRequest(`Field partNumber must be ${PART_ANSWER_TYPE}`);
            }
            if (!/^[0-9a-fA-F]{64}$/.test(sha256)) {
              throw HttpError.badRequest("Field sha256 must be 64 hexadecimal digits");
            }
            incoming = intake.beginPart(intake.openUpload(key, uploadId), partNumber);
            return incoming.target;
          },
        });
      } catch (err) {
        // Cut off, too long or refused while its bytes were being written.
        if (incoming !== undefined) intake.abandonPart(incoming);
        throw err;
      }
      const part = intake.acceptPart(incoming!, sha256, form.file);
      sendJson(ctx.res, 200, { part });
    }),

    "api/intakeUploadComplete": adminRoute(async ({ body }) => {
      const intakeId = requireString(body, "intake_id");
      const key = requireString(body, "key");
      const uploadId = requireString(body, "uploadId");
      if (!Array.isArray(body.parts)) throw HttpError.badRequest("Field parts must be a list");
      const upload = intake.openUpload(key, uploadId, intakeId);
      await intake.complete(upload, body.parts);
      return {};
    }),

    "api/intakeUploadAbort": adminRoute(async ({ body }) => {
      const intakeId = requireString(body, "intake_id");
      const key = requireString(body, "key");
      const uploadId = requireString(body, "uploadId");
      const message = optionalText(body, "error", "") || "Upload aborted";
      const upload = intake.openUpload(key, uploadId, intakeId);
      await intake.abort(upload, message);
      return {};
    }),
  };
}
