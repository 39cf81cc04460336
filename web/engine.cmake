# The engine for the browser, built with emscripten (scripts/web.sh build):
# a worker script and its WebAssembly, which the page's engine worker
# loads. With QUELMAR_WEB_THREADS the engine runs in a thread of its own
# beside the worker's message handler and searches in as many threads as
# it is given; the page needs cross-origin isolation for it. Without, the
# engine shares the worker's thread and lets the handler run while it
# waits or polls (Asyncify).
option(QUELMAR_WEB_THREADS "Browser engine with threads (needs cross-origin isolation)" ON)

set(web_link
    -sENVIRONMENT=worker
    -sEXIT_RUNTIME=1
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sMAXIMUM_MEMORY=2GB
    -sEXPORTED_RUNTIME_METHODS=ccall
    -sEXPORTED_FUNCTIONS=_main,_quelmar_input)
if(QUELMAR_WEB_THREADS)
  add_compile_options(-pthread)
  # The engine's thread plus the helpers of an eight-thread search start at
  # once from a pool made when the page loads; more threads start later.
  list(APPEND web_link -pthread -sPROXY_TO_PTHREAD -sPTHREAD_POOL_SIZE=9)
  # Growing the shared memory slows only JavaScript's views of it, which
  # carry no more than the engine's lines in and out.
  list(APPEND web_link -Wno-pthreads-mem-growth)
else()
  # The search's recursion is unwound and rewound whole at a yield.
  list(APPEND web_link -sASYNCIFY -sASYNCIFY_STACK_SIZE=1048576)
endif()
add_link_options(${web_link})
