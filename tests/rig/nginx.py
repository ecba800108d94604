"""nginx serving a folder, in the clear on port 80 and under TLS on port 443."""


class Nginx:
    """Serves `root`, with the extra `locations`. `certificate` is the self-signed PEM file, made out to `name`."""

    def __init__(self, host, locations="", name=None):
        self.host = host
        folder = host.folder / "nginx"
        self.root = folder / "www"
        self.root.mkdir(parents=True)
        self.certificate = folder / "certificate.pem"
        self.access_log = folder / "access.log"
        subject = f"DNS:{name}" if name else f"IP:{host.address}"
        host.run("openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes",
                 "-subj", f"/CN={name or host.address}", "-addext", f"subjectAltName={subject}",
                 "-keyout", folder / "key.pem", "-out", self.certificate)
        temporary = "".join(f"{kind}_temp_path {folder}; " for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        (folder / "nginx.conf").write_text(f"""
            daemon off; master_process off; pid {folder}/pid; error_log stderr;
            events {{}}
            http {{
                include /etc/nginx/mime.types;
                access_log {self.access_log}; {temporary}
                client_max_body_size 100m;
                server {{
                    listen 80; listen 443 ssl; root {self.root};
                    ssl_certificate {self.certificate}; ssl_certificate_key {folder}/key.pem;
                    ssl_protocols TLSv1.2 TLSv1.3;
                    {locations}
                }}
            }}
        """)
        self.process = host.start("nginx", "-e", "stderr", "-c", folder / "nginx.conf")
        host.wait_for_port(443)

    def url(self, path="", secure=False):
        return f"{'https' if secure else 'http'}://{self.host.address}/{path}"
