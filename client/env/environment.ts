// The three server installations the client can talk to. The environment only
// selects which per-environment storage keys are used.

export const ENVIRONMENTS = ["main", "demo", "local"] as const;

export type Environment = (typeof ENVIRONMENTS)[number];

export const DEFAULT_ENVIRONMENT: Environment = "main";

export function isEnvironment(value: unknown): value is Environment {
  return typeof value === "string" && (ENVIRONMENTS as readonly string[]).includes(value);
}

/** The environment after `env` in the order main, demo, local, wrapping to main. */
export function nextEnvironment(env: Environment): Environment {
  const next = ENVIRONMENTS[(ENVIRONMENTS.indexOf(env) + 1) % ENVIRONMENTS.length];
  return next ?? DEFAULT_ENVIRONMENT;
}

/** Storage key of the environment's server base address. */
export function clientApiKey(env: Environment): string {
  return `${env}ClientApi`;
}

/** Storage key of the environment's access token. */
export function accessTokenKey(env: Environment): string {
  return `${env}AccessToken`;
}
