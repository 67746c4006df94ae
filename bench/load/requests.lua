-- wrk script for the load benchmark. Every thread sends its share of TOTAL_REQUESTS, stops and
-- leaves a file in DONE_DIR (wrk itself only ends at its duration or on SIGINT, which the runner
-- sends once every thread has left its file);
-- MODE=static asks for one static file, MODE=state only state reads, MODE=mix sends state reads
-- with one sale in every SALE_EVERY requests. done() prints one line the runner reads: rps p50_ms p99_ms requests errors.
local mode = os.getenv("MODE") or "mix"
local total = tonumber(os.getenv("TOTAL_REQUESTS") or "100000")
local threads_count = tonumber(os.getenv("THREADS") or "2")
local sale_every = tonumber(os.getenv("SALE_EVERY") or "10")
local product_id = os.getenv("PRODUCT_ID") or "1"

local sale_body = '{"clientName":"Load client","customServiceName":"Blow-dry",' ..
  '"customServicePriceKES":500,"products":[{"productId":' .. product_id .. ',"qty":1}],' ..
  '"paymentMethod":"Cash"}'
local sale_headers = {["Content-Type"] = "application/json"}
if os.getenv("TOKEN") then sale_headers["X-Tavora-Token"] = os.getenv("TOKEN") end
local sale = wrk.format("POST", "/api/sale", sale_headers, sale_body)
-- With TOKEN set (staff access on), every request carries the signed-in session.
local token = os.getenv("TOKEN")
local headers = token and {["X-Tavora-Token"] = token} or {}
local state = wrk.format("GET", "/api/state", headers)
local static = wrk.format("GET", "/index.html")

local thread_number = 0
function setup(thread)
  thread_number = thread_number + 1
  thread:set("id", thread_number)
end

local sent = 0
local answered = 0
local share = math.floor(total / threads_count)

function request()
  sent = sent + 1
  if mode == "static" then return static end
  if mode == "state" then return state end
  if sent % sale_every == 0 then return sale end
  return state
end

function response(status, headers, body)
  answered = answered + 1
  if answered == share then
    local marker = io.open((os.getenv("DONE_DIR") or ".") .. "/thread-" .. tostring(id), "w")
    if marker then marker:close() end
    wrk.thread:stop()
  end
end

function done(summary, latency, requests)
  local seconds = summary.duration / 1e6
  local errors = summary.errors.connect + summary.errors.read + summary.errors.write +
    summary.errors.status + summary.errors.timeout
  io.write(string.format("RESULT %.1f %.3f %.3f %d %d\n", summary.requests / seconds,
    latency:percentile(50) / 1000, latency:percentile(99) / 1000, summary.requests, errors))
end
