/*
 * Writes the JSON answers the routes give and reads two kinds of request text: an authorization
 * header value and a remote address. send_error goes through send_json, so both kinds of answer
 * carry the same content type. The functions share no state.
 */
#include "http_util.h"

#include <cctype>

namespace vexal::gs {

void send_json(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
    res.status = status;
    res.set_content(body.dump(), kJsonContentType);
}

void send_error(httplib::Response& res, int status, std::string_view message) {
    send_json(res, status,
              nlohmann::ordered_json{{"message", std::string(message)}, {"statusCode", status}});
}

std::optional<std::string> bearer_token(std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    constexpr std::string_view scheme = "bearer";
    // Leaves at least one character after the six of the scheme, so v.front() below has something
    // to read.
    if (v.size() <= scheme.size()) return std::nullopt;
    for (std::size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(v[i])) != scheme[i]) return std::nullopt;
    v.remove_prefix(scheme.size());
    // Without a separator the scheme is only the start of another word: "Bearerabc" gives no
    // token.
    if (v.front() != ' ' && v.front() != '\t') return std::nullopt;
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
    if (v.empty()) return std::nullopt;
    return std::string(v);
}

bool is_loopback_address(std::string_view a) {
    if (a == "::1") return true;
    if (a.rfind("::ffff:", 0) == 0) a.remove_prefix(7);
    return a.rfind("127.", 0) == 0;
}

std::string default_error_message(int status) {
    switch (status) {
    case 400:
        return "Solicitud inválida";
    case 401:
        return "No autorizado";
    case 403:
        return "Acceso denegado";
    case 404:
        return "Recurso no encontrado";
    case 405:
        return "Método no permitido";
    case 408:
        return "Tiempo de espera agotado";
    case 413:
        return "Solicitud demasiado grande";
    case 414:
        return "URI demasiado larga";
    case 429:
        return "Demasiados intentos, espere un momento";
    case 431:
        return "Encabezados demasiado grandes";
    default:
        // A status without its own text falls back by class: 503 gives the server error, 409 the
        // general one.
        return status >= 500 ? "Error interno del servidor" : "Error en la solicitud";
    }
}

}  // namespace vexal::gs
