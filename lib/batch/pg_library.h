// The part of libpq the PostgreSQL connection uses, resolved at run time
// into one table: libpq and what it loads in turn (TLS, Kerberos, LDAP) come
// into a process only when it first uses a PostgreSQL batch store, not with
// every import of the module.  Types, constants and signatures are libpq's
// own, from its header.  Built only when libpq was found (VDL_HAVE_LIBPQ).
#pragma once
#include <libpq-fe.h>

namespace vdl::batch {

#define VDL_LIBPQ_FUNCTIONS(X)   \
    X(PQconninfoParse)           \
    X(PQconninfoFree)            \
    X(PQfreemem)                 \
    X(PQconnectdbParams)         \
    X(PQconnectionNeedsPassword) \
    X(PQstatus)                  \
    X(PQerrorMessage)            \
    X(PQsetNoticeProcessor)      \
    X(PQfinish)                  \
    X(PQexec)                    \
    X(PQexecParams)              \
    X(PQresultStatus)            \
    X(PQresultErrorMessage)      \
    X(PQresultErrorField)        \
    X(PQntuples)                 \
    X(PQcmdTuples)               \
    X(PQgetvalue)                \
    X(PQgetlength)               \
    X(PQgetisnull)               \
    X(PQclear)

struct Libpq {
#define VDL_LIBPQ_DECLARE(name) decltype(&::name) name = nullptr;
    VDL_LIBPQ_FUNCTIONS(VDL_LIBPQ_DECLARE)
#undef VDL_LIBPQ_DECLARE
};

// libpq's functions, loaded at the first call (once per process, from any
// thread); nullptr when libpq cannot be loaded, with *why saying why.
const Libpq* libpq(const char** why);

}  // namespace vdl::batch
