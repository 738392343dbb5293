# The release date in the form a Debian changelog signs with ("Sun, 20 Dec
# 2026 12:00:00 +0000"), from the one date the metainfo also carries, so that
# a release changes a single line.
function(upswing_changelog_date iso_date out_var)
  if(NOT iso_date MATCHES "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$")
    message(FATAL_ERROR "release date '${iso_date}' is not YYYY-MM-DD")
  endif()
  # Days since 1970-01-01 of a proleptic Gregorian date, counted in years
  # that start on 1 March so that the leap day ends them.
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${month} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")

  # string(TIMESTAMP) formats SOURCE_DATE_EPOCH when it is set: noon that day.
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  math(EXPR noon "${days} * 86400 + 43200")
  set(ENV{SOURCE_DATE_EPOCH} ${noon})
  string(TIMESTAMP signed "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${out_var} "${signed}" PARENT_SCOPE)
endfunction()
