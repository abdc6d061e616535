// `npm --prefix server run agent -- --url URL`: the demo support agent. The
// agent key comes from VANTLE_SUPPORT_AGENT_KEY and is never printed.
import { parseArgs } from "node:util";
import { runDemoAgent } from "./agent";

const { values } = parseArgs({ options: { url: { type: "string" } }, strict: true });
const url = values.url ?? process.env.VANTLE_SUPPORT_URL;
const key = process.env.VANTLE_SUPPORT_AGENT_KEY;
if (url === undefined || url === "" || key === undefined || key === "") {
  process.stderr.write(
    "demo support agent: give the service's address (--url or VANTLE_SUPPORT_URL) and the key (VANTLE_SUPPORT_AGENT_KEY)\n",
  );
  process.exit(2);
}
runDemoAgent(url, key).catch((err: unknown) => {
  process.stderr.write(`demo support agent: ${err instanceof Error ? err.message : String(err)}\n`);
  process.exit(1);
});
