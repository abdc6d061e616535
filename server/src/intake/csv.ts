import { createReadStream } from "node:fs";

/** What the intake learns from a comma-separated file: its columns and how many data rows follow. */
export interface CsvShape {
  columns: string[];
  rows: number;
}

/** Most columns taken from a header row; the rest are left out. */
const MAX_COLUMNS = 1000;
/** Longest column name kept, in characters. */
const MAX_NAME = 256;

/**
 * Reads a comma-separated text piece by piece: the first record is the
 * header, every later record that is not empty counts as a row. Quoted
 * values may hold commas, line breaks and doubled quotes. Only the header is
 * kept, so a file of any size takes little memory.
 */
export class CsvShapeReader {
  private inQuotes = false;
  private closedQuote = false;
  private started = false;
  private inHeader = true;
  private recordHasContent = false;
  private field = "";
  private readonly columns: string[] = [];
  private rows = 0;

  push(text: string): void {
    for (let i = 0; i < text.length; i++) {
      const ch = text[i]!;
      if (!this.started) {
        this.started = true;
        if (ch === "\uFEFF") continue;
      }
      if (this.inQuotes) {
        if (ch === '"') {
          this.inQuotes = false;
          this.closedQuote = true;
        } else {
          this.take(ch);
        }
        continue;
      }
      const afterQuote = this.closedQuote;
      this.closedQuote = false;
      if (ch === '"') {
        // A doubled quote inside a quoted value stands for one quote.
        if (afterQuote) this.take('"');
        this.inQuotes = true;
        this.recordHasContent = true;
      } else if (ch === ",") {
        this.recordHasContent = true;
        this.endField();
      } else if (ch === "\n") {
        this.endRecord();
      } else if (ch !== "\r") {
        this.take(ch);
      }
    }
  }

  /** The shape once the whole text was pushed. */
  finish(): CsvShape {
    this.endRecord();
    return { columns: [...this.columns], rows: this.rows };
  }

  private take(ch: string): void {
    this.recordHasContent = true;
    if (this.inHeader && this.field.length < MAX_NAME) this.field += ch;
  }

  private endField(): void {
    if (!this.inHeader) return;
    if (this.columns.length < MAX_COLUMNS) {
      const name = this.field.trim();
      this.columns.push(name === "" ? `Column ${this.columns.length + 1}` : name);
    }
    this.field = "";
  }

  private endRecord(): void {
    if (!this.recordHasContent) return;
    if (this.inHeader) {
      this.endField();
      this.inHeader = false;
    } else {
      this.rows += 1;
    }
    this.recordHasContent = false;
  }
}

/** Reads the shape of the comma-separated file at `path`, streaming it. */
export async function readCsvShape(path: string): Promise<CsvShape> {
  const reader = new CsvShapeReader();
  const stream = createReadStream(path, { encoding: "utf8" });
  for await (const chunk of stream) reader.push(chunk as string);
  return reader.finish();
}
