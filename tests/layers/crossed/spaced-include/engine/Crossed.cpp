// Not built: what the layer check must refuse.
  #  include   "report/RunStatistics.h"
