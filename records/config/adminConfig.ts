// The administration configuration: the smaller configuration the
// administration shell is built in. Its one member is the request function
// bound to the administration surface.

import { makePostFetch, type PostFetch, type PostFetchDeps } from "../../client/request/request.ts";

export interface AdminConfig {
  postFetch: PostFetch;
}

export function createAdminConfig(deps: PostFetchDeps): AdminConfig {
  return { postFetch: makePostFetch("mesra", deps) };
}
